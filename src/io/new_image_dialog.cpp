#include "io/new_image_dialog.h"

#include <QLineEdit>

#include <memory>
#include <string>

#include "app/app_context_qt.h"
#include "app/command_ids.h"
#include "core/field_value.h"
#include "io/new_image.h"
#include "io/new_image_commands.h"
#include "ui/color_swatch_widget.h"
#include "ui/tool_dialog.h"

namespace tarnel {

namespace {

constexpr const char* kTitle = "New image";

class NewImageDialog final : public ToolDialog {
public:
    NewImageDialog(AppContext& context, std::shared_ptr<NewImageSettings> settings)
        : ToolDialog(context, kTitle, 240, 130, kBusyNewImage), m_settings(std::move(settings)) {
        NewImageSettings& s = *m_settings;
        QLineEdit* width = addField(10, 10, std::to_string(s.width), "width");
        QLineEdit* height = addField(10, 40, std::to_string(s.height), "height");
        addLabel("width", {75, 15, 50, 25});
        addLabel("Height", {75, 40, 50, 25});
        addLabel("Back color", {135, 15, 95, 25});
        addButtons(155, 100, 10, 100);
        auto* swatch = new ColorSwatchWidget(this);
        swatch->setObjectName(QStringLiteral("swatch"));
        place(swatch, {135, 45, 90, 45});
        swatch->setColor(s.back);

        connect(width, &QLineEdit::textChanged, this,
                [&s](const QString& text) { s.width = fieldValue(text.toStdString()); });
        connect(height, &QLineEdit::textChanged, this,
                [&s](const QString& text) { s.height = fieldValue(text.toStdString()); });
        swatch->onClicked = [this, &s, swatch] {
            if (const std::optional<Color> chosen = this->context().platform().chooseColor(s.back)) {
                s.back = *chosen & kColorMask;
                swatch->setColor(s.back);
            }
        };
    }

    void accept() override {
        newImageOk(context().editor(), context().platform(), *m_settings);
        ToolDialog::accept();
    }

private:
    std::shared_ptr<NewImageSettings> m_settings;
};

}  // namespace

void openNewImageDialog(AppContext& context, int) {
    if (context.editor().busy()) return;
    (new NewImageDialog(context, context.kept<NewImageSettings>()))->open();
}

}  // namespace tarnel
