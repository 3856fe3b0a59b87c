#include "ui/font_requester_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <optional>

#include "app/platform_qt.h"
#include "ui/color_swatch_widget.h"
#include "ui/window_colors_qt.h"

namespace tarnel {

namespace {

struct StyleBox {
    int flag;
    const char* text;
};
constexpr std::array<StyleBox, 5> kStyleBoxes{{
    {kStyleBold, "Bold"},
    {kStyleItalic, "Italic"},
    {kStyleUnderline, "Underline"},
    {kStyleStrikeOut, "Strike out"},
    {kStyleHighQuality, "High quality"},
}};
constexpr const char* kSampleText = "AaBbYyZz 0123";
constexpr int kSampleHeight = 60;

// The installed family of that name, spelled as installed (names compare
// without regard to case); nothing when none is.
std::optional<QString> installedFamily(const QString& name) {
    for (const QString& installed : QFontDatabase::families())
        if (installed.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return installed;
    return std::nullopt;
}

// The requester's controls, and the font they say.
struct FontFields {
    QString drawn;  // the family drawn for the initial name
    QFontComboBox* family = nullptr;
    QSpinBox* size = nullptr;
    ColorSwatchWidget* swatch = nullptr;
    QLabel* sample = nullptr;
    std::array<QCheckBox*, kStyleBoxes.size()> boxes{};

    TextFont current() const {
        TextFont f;
        f.name = installedFamily(family->currentText()).value_or(drawn).toStdString();
        f.size = size->value();
        for (std::size_t i = 0; i < kStyleBoxes.size(); ++i) {
            if (boxes[i]->isChecked()) f.styleFlags |= kStyleBoxes[i].flag;
        }
        f.color = swatch->color();
        return f;
    }

    // The sample shows the face and styles at a readable size.
    void showSample() const {
        QFont font = toQFont(fontSpecOf(current()));
        font.setPixelSize(std::min(font.pixelSize(), kSampleHeight - 10));
        sample->setFont(font);
        QPalette palette = sample->palette();
        const Color c = swatch->color();
        palette.setColor(QPalette::WindowText, toQColor(c));
        sample->setPalette(palette);
    }
};

// The controls showing initial, in the form's rows but for the sample.
FontFields makeFields(QDialog& dialog, QFormLayout* form, const TextFont& initial) {
    FontFields fields;
    fields.family = new QFontComboBox(&dialog);
    fields.family->setObjectName(QStringLiteral("family"));
    // A name without an installed family of its own ("Arial" where only its
    // metric twin is installed) shows as the family that is drawn instead.
    fields.drawn = QFontInfo(QFont(QString::fromStdString(initial.name))).family();
    fields.family->setCurrentFont(QFont(fields.drawn));
    fields.family->setEditText(fields.drawn);
    fields.size = new QSpinBox(&dialog);
    fields.size->setObjectName(QStringLiteral("size"));
    fields.size->setRange(kMinFontSize, kMaxFontSize);
    fields.size->setValue(initial.size);
    fields.swatch = new ColorSwatchWidget(&dialog);
    fields.swatch->setColor(initial.color);
    fields.swatch->setFixedSize(25, 25);
    fields.sample = new QLabel(QString::fromLatin1(kSampleText), &dialog);
    // A fixed box: a large sample is clipped rather than growing the dialog.
    fields.sample->setFixedHeight(kSampleHeight);
    fields.sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    form->addRow(QStringLiteral("Font"), fields.family);
    form->addRow(QStringLiteral("Size"), fields.size);
    for (std::size_t i = 0; i < kStyleBoxes.size(); ++i) {
        fields.boxes[i] = new QCheckBox(QString::fromLatin1(kStyleBoxes[i].text), &dialog);
        fields.boxes[i]->setChecked((initial.styleFlags & kStyleBoxes[i].flag) != 0);
        form->addRow(QString(), fields.boxes[i]);
    }
    form->addRow(QStringLiteral("Colour"), fields.swatch);
    return fields;
}

// OK: a typed name must be an installed family, as anything else would be
// drawn in a fallback face without a word.
void acceptInstalledFamily(QDialog& dialog, QFontComboBox* family) {
    const QString typed = family->currentText().trimmed();
    if (const std::optional<QString> name = installedFamily(typed)) {
        family->setEditText(*name);
        dialog.accept();
        return;
    }
    QMessageBox::warning(&dialog, QString::fromLatin1(kFontRequesterTitle),
                         QStringLiteral("No installed font is called \"%1\". Choose one from the list.").arg(typed));
    family->setFocus();
}

}  // namespace

std::optional<TextFont> runFontRequester(QWidget* parent, const TextFont& initial,
                                         const std::function<std::optional<Color>(Color)>& chooseColor) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(kFontRequesterTitle));
    auto* form = new QFormLayout;
    const FontFields fields = makeFields(dialog, form, initial);
    fields.swatch->onClicked = [&] {
        if (const std::optional<Color> chosen = chooseColor(fields.swatch->color())) {
            fields.swatch->setColor(*chosen);
            fields.showSample();
        }
    };
    const auto showSample = [&fields] { fields.showSample(); };
    QObject::connect(fields.family, &QFontComboBox::currentFontChanged, &dialog, showSample);
    QObject::connect(fields.size, &QSpinBox::valueChanged, &dialog, showSample);
    for (QCheckBox* box : fields.boxes) QObject::connect(box, &QCheckBox::toggled, &dialog, showSample);
    fields.showSample();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog,
                     [&dialog, &fields] { acceptInstalledFamily(dialog, fields.family); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(fields.sample);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return fields.current();
}

FontSpec fontSpecOf(const TextFont& font) {
    FontSpec result;
    result.family = font.name;
    result.pointSize = font.size;
    result.bold = (font.styleFlags & kStyleBold) != 0;
    result.italic = (font.styleFlags & kStyleItalic) != 0;
    result.underline = (font.styleFlags & kStyleUnderline) != 0;
    result.strikeOut = (font.styleFlags & kStyleStrikeOut) != 0;
    result.highQuality = (font.styleFlags & kStyleHighQuality) != 0;
    return result;
}

}  // namespace tarnel
