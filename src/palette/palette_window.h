#pragma once
// The Palette window in the running editor: a fixed 176 x 352 tool window
// beside the main window showing the palette session's swatch image (slot 9)
// 1:1 under the session's title. A left click on it starts a colour edit; a
// right click offers "Save palette...", which writes the colours shown to a
// palette file (io/palette_file.h); everything else is the session's
// (palette/palette_session.h).

#include <QImage>

#include <cstdint>

#include "ui/tool_window.h"

class QMenu;

namespace tarnel {

class AppContext;
class PaletteSession;

// Binds the window's close box and the view refresh to context.
void installPaletteWindow(AppContext& context);
// Commands 38 and 49 (one flag): opens or closes the window.
void togglePaletteWindow(AppContext& context, int id);

class PaletteWindow final : public ToolWindow {
public:
    // Placed below the toolbar at the main window's left; not yet shown.
    PaletteWindow(AppContext& context, PaletteSession& session);

    // Takes the title and the swatch image from the session.
    void showSession();

    // The right click's menu.
    QMenu* contextMenu() const { return m_menu; }
    // "Save palette...": asks for the file, then writes it.
    void savePalette();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PaletteSession& m_session;
    QImage m_swatches;
    QMenu* m_menu = nullptr;
    std::uint64_t m_shownRevision = 0;
};

}  // namespace tarnel
