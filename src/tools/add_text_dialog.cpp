/*
 * Builds the Add text dialog over the settings kept between openings and turns them into a
 * floating bitmap. The checkbox, the colour swatches and the font requester write straight into
 * the shared TextSettings as they change, while the text box is read only on OK. The font fields
 * are read-only and open the platform's font requester when they take focus. A flag, cleared by a
 * deferred timer call, keeps the requester from reopening on the focus events it causes. On OK the
 * text is drawn through PlatformTextDrawer into a bitmap, which is copied to the clipboard and
 * handed to the float callback after the dialog closes.
 */
#include "tools/add_text_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "app/editor.h"
#include "app/platform_qt.h"
#include "tools/text_bitmap.h"
#include "ui/color_swatch_widget.h"
#include "ui/font_requester_dialog.h"
#include "ui/tool_dialog.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

// The dialog's client area in pixels; the boxes given to place() below stay inside it.
constexpr int kClientWidth = 280;
constexpr int kClientHeight = 310;
// Taller than the other dialogs' buttons. Named apart from ToolDialog's
// kButtonHeight, which would hide it inside the dialog's members.
constexpr int kTextButtonHeight = 30;
// Tooltip for the read-only font fields, which open the requester on focus instead of taking
// typing.
constexpr const char* kClickToChange = "click to change";

// The platform's text drawing in one font.
class PlatformTextDrawer final : public TextDrawer {
public:
    // The font is copied once, so every measurement and the final drawing use the same one; the
    // platform must outlive the drawer, which accept() keeps on its stack.
    PlatformTextDrawer(Platform& platform, FontSpec font) : m_platform(platform), m_font(std::move(font)) {}
    // Each query is a full textSize call for the whole string; width and height come from separate
    // calls.
    int textWidth(const std::string& text) override { return m_platform.textSize(text, m_font).width; }
    int textHeight(const std::string& text) override { return m_platform.textSize(text, m_font).height; }
    void drawLines(Image& image, const std::vector<Line>& lines, Color color) override {
        std::vector<TextLine> platformLines;
        // Each line keeps its text and offset, in order, so all lines are drawn in one platform
        // call with one font and one colour.
        for (const Line& line : lines) platformLines.push_back({line.text, line.x, line.y});
        m_platform.drawTextLines(image, platformLines, m_font, color);
    }

private:
    Platform& m_platform;
    FontSpec m_font;
};

// The front colour travels with the font because the font requester both shows and returns a
// colour, and chooseFont copies it back into front.
TextFont textFontOf(const TextSettings& s) { return TextFont{s.fontName, s.fontSize, s.styleFlags, s.front}; }

// The text box takes only text from the clipboard or a drop. Qt's own
// insertion dereferences what data without text lacks, so an empty
// clipboard (no owner on X11) would end the program on Ctrl+V.
class TextBox final : public QPlainTextEdit {
public:
    TextBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {}

protected:
    // A null source or one without text is refused, so pasting or dropping an image, or an empty
    // clipboard, does nothing.
    bool canInsertFromMimeData(const QMimeData* source) const override { return source && source->hasText(); }
    void insertFromMimeData(const QMimeData* source) override {
        // The check is repeated so that insertion itself never reads a source without text, and
        // only the plain text is inserted, dropping any rich formatting.
        if (canInsertFromMimeData(source)) insertPlainText(source->text());
    }
};

class AddTextDialog final : public ToolDialog {
public:
    // The settings are shared so edits outlive the dialog; floatSection is kept to run after the
    // dialog closes.
    AddTextDialog(AppContext& context, std::shared_ptr<TextSettings> settings, std::function<bool(Image)> floatSection)
        : ToolDialog(context, kAddTextTitle, kClientWidth, kClientHeight, kBusyAddText),
          m_settings(std::move(settings)),
          m_float(std::move(floatSection)) {
        TextSettings& s = *m_settings;
        addButtons(210, 275, 10, 275, kTextButtonHeight);
        m_transparent = new QCheckBox(QStringLiteral("Background transparent"), this);
        m_transparent->setObjectName(QStringLiteral("transparent"));
        place(m_transparent, {10, 135, 260, 30});
        m_transparent->setChecked(s.transparent);
        // s refers into the object m_settings owns, and the shared_ptr member keeps it alive as
        // long as the dialog and therefore as long as this connection.
        connect(m_transparent, &QCheckBox::toggled, this, [&s](bool on) { s.transparent = on; });

        m_text = new TextBox(QString::fromStdString(s.text), this);
        m_text->setObjectName(QStringLiteral("text"));
        // Lines as the bitmap will have them: a long one scrolls, never wraps.
        m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
        place(m_text, {10, 170, 260, 100});

        addLabel("Font name", {10, 5, 120, 25});
        m_name = addFontField({10, 30, 170, 25}, "fontName");
        addLabel("Size", {190, 5, 60, 25});
        m_size = addFontField({190, 30, 40, 25}, "fontSize");
        addLabel("Style", {10, 70, 60, 25});
        m_style = addFontField({10, 95, 170, 25}, "style");

        auto* colors = new QGroupBox(QStringLiteral("colors"), this);
        place(colors, {185, 65, 85, 60});
        // Each swatch is bound to one TextSettings member by pointer-to-member, so a single click
        // handler edits either front or back.
        m_front = addSwatch({195, 85, 25, 25}, "front", "front color", &TextSettings::front);
        m_back = addSwatch({230, 85, 25, 25}, "back", "back color", &TextSettings::back);

        showFont();
        showColours();
        // Focus is given to the text box explicitly; a font field receiving it would open the font
        // requester through eventFilter.
        m_text->setFocus();
    }

    // The dialog closes only when rendering produced a bitmap; on out-of-memory or text too large
    // it stays open with the text already stored, so it can be shortened and retried.
    void accept() override {
        TextSettings& s = *m_settings;
        s.text = m_text->toPlainText().toStdString();
        std::optional<Image> bitmap;
        try {
            PlatformTextDrawer drawer(context().platform(), fontSpecOf(textFontOf(s)));
            // busy is scoped to the rendering inside the try, so it is destroyed before either
            // message box appears.
            LongWork busy(context().platform());
            bitmap = renderTextBitmap(s, drawer);
        } catch (const std::bad_alloc&) {
            context().platform().messageBox(kOutOfMemoryTitle, kOutOfMemoryText, MessageButtons::Ok);
            return;
        }
        if (!bitmap) {
            context().platform().messageBox(kAddTextTitle, kTextTooLarge, MessageButtons::Ok);
            return;
        }
        // The clipboard gets a copy; the bitmap floats directly, so that a
        // clipboard changed meanwhile, or one that refused it, cannot matter.
        context().platform().setClipboardImage(*bitmap);
        // The callback is copied to a local before ToolDialog::accept(), so the call that follows
        // reads none of the dialog's members.
        const std::function<bool(Image)> floatSection = m_float;
        ToolDialog::accept();
        floatSection(std::move(*bitmap));
    }

protected:
    // A focus-in on any of the three font fields schedules the requester; m_choosingFont stops a
    // second one being scheduled while one is pending or open, and the event is still passed on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && !m_choosingFont &&
            (watched == m_name || watched == m_size || watched == m_style)) {
            // Opened after the focus change has settled, once.
            m_choosingFont = true;
            // With this as the context object, the queued call is dropped if the dialog is
            // destroyed before it runs.
            QTimer::singleShot(0, this, [this] { chooseFont(); });
        }
        return ToolDialog::eventFilter(watched, event);
    }

private:
    QLineEdit* addFontField(Box box, const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setReadOnly(true);
        field->setToolTip(QString::fromLatin1(kClickToChange));
        place(field, box);
        field->installEventFilter(this);
        return field;
    }

    ColorSwatchWidget* addSwatch(Box box, const char* name, const char* tip, Color TextSettings::*colour) {
        auto* swatch = new ColorSwatchWidget(this);
        swatch->setObjectName(QString::fromLatin1(name));
        swatch->setToolTip(QString::fromLatin1(tip));
        place(swatch, box);
        swatch->onClicked = [this, colour] {
            Color& c = (*m_settings).*colour;
            // A cancelled chooser leaves the setting untouched; either way the keyboard goes back
            // to the text box.
            if (const std::optional<Color> chosen = context().platform().chooseColor(c)) {
                // Only the colour bits are kept in the settings.
                c = *chosen & kColorMask;
                showColours();
            }
            focusText();
        };
        return swatch;
    }

    void chooseFont() {
        TextSettings& s = *m_settings;
        if (const std::optional<TextFont> chosen = context().platform().chooseTextFont(textFontOf(s))) {
            s.fontName = chosen->name;
            // Whatever the requester returns, the size is held to kMinFontSize..kMaxFontSize.
            s.fontSize = std::clamp(chosen->size, kMinFontSize, kMaxFontSize);
            s.styleFlags = chosen->styleFlags;
            // The requester's colour replaces the front colour, so the swatch and text box colours
            // are refreshed too.
            s.front = chosen->color & kColorMask;
            showColours();
        }
        // Also runs on cancel; it then only rewrites the fields from unchanged settings.
        showFont();
        focusText();
        // Focus events the requester left behind must not open it again.
        QTimer::singleShot(0, this, [this] { m_choosingFont = false; });
    }

    // After a requester: the keyboard goes back to the text box, also when
    // the window system gave it to the main window as the requester closed.
    void focusText() {
        if (!isVisible()) return;  // ended meanwhile (the main window was closed)
        raise();
        activateWindow();
        m_text->setFocus(Qt::OtherFocusReason);
    }

    void showFont() {
        const TextSettings& s = *m_settings;
        m_name->setText(QString::fromStdString(s.fontName));
        m_size->setText(QString::number(s.fontSize));
        m_style->setText(QString::fromStdString(styleName(s.styleFlags)));
        // The text box uses the chosen font, so typed lines look as they will be rendered.
        m_text->setFont(toQFont(fontSpecOf(textFontOf(s))));
    }

    void showColours() {
        const TextSettings& s = *m_settings;
        m_front->setColor(s.front);
        m_back->setColor(s.back);
        // The palette is copied and only the text and base roles changed, so the box shows front
        // on back.
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::Text, toQColor(s.front));
        palette.setColor(QPalette::Base, toQColor(s.back));
        m_text->setPalette(palette);
    }

    // Shared with the context's kept copy, so edits here carry over to the next dialog.
    std::shared_ptr<TextSettings> m_settings;
    std::function<bool(Image)> m_float;
    QCheckBox* m_transparent = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_style = nullptr;
    ColorSwatchWidget* m_front = nullptr;
    ColorSwatchWidget* m_back = nullptr;
    // Set when a font field's focus-in schedules the requester; cleared one event-loop turn after
    // the requester closes.
    bool m_choosingFont = false;
};

}  // namespace

void openAddTextDialog(AppContext& context, const std::function<bool(Image)>& floatSection) {
    Editor& editor = context.editor();
    // While the editor reports any nonzero busy state, the request is ignored.
    if (editor.busy() != 0) return;
    // An active selection is removed and the status updated before the dialog opens.
    if (editor.selectionActive()) {
        editor.view().removeSelection();
        editor.view().updateSelectionStatus();
    }
    auto* dialog = new AddTextDialog(context, context.kept<TextSettings>(), floatSection);
    dialog->open();
}

}  // namespace tarnel
