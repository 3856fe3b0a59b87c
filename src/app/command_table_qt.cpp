/*
 * Declares every command of the editor as a row of one table, holding its id, menu and popup
 * texts, shortcut, tool tip, icon, toggle flag, long-work flag and handler. It also declares the
 * menu bar, popup and toolbar layouts, which refer to rows only by id. The effect rows and the
 * effect menu items are generated from the effect list on first use and cached in function-local
 * statics. So the spans returned by commandRows(), menuBarLayout() and popupLayout() point at
 * storage that stays valid until the program ends.
 */
#include "app/command_table_qt.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "adjust/brightness_contrast_window.h"
#include "adjust/histogram_window.h"
#include "app/app_context_qt.h"
#include "app/clipboard_commands_qt.h"
#include "app/command_ids.h"
#include "app/editor.h"
#include "app/file_commands_qt.h"
#include "app/floating_placement_qt.h"
#include "app/main_window.h"
#include "app/view.h"
#include "document/slots.h"
#include "effects/effect_commands.h"
#include "io/new_image_dialog.h"
#include "palette/palette_window.h"
#include "quantize/count_colors_command.h"
#include "quantize/quantize_window.h"
#include "tools/add_text_dialog.h"
#include "tools/help_window.h"
#include "tools/resize_dialog.h"
#include "transform/transform_commands.h"
#include "twocolors/two_colors_window.h"

namespace tarnel {

namespace {

// These build the rows' key fields; plain() carries no modifier, so Space, F1 and the bare arrows
// fire with no key held.
constexpr QKeyCombination ctrl(Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); }
constexpr QKeyCombination shift(Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); }
constexpr QKeyCombination plain(Qt::Key key) { return QKeyCombination(key); }

// A Qt-free command on the document, run on the editor.
template <auto command>
void onEditor(AppContext& context, int) {
    command(context.editor());
}

// --- the shell's own commands: the history, the view and the canvas ---------
void fitWindow(AppContext& context, int) {
    // A maximised or minimised window is restored first, since fitting its size to the image means
    // nothing otherwise; the view's own state is then set to normal to match.
    if (context.hasWindow() && context.window().windowState() != Qt::WindowNoState) context.window().showNormal();
    context.editor().view().setWindowState(kWindowNormal);
    context.editor().view().fitWindowToImage(kSlotWorking);
}

// The Nudge value is the id's offset from kCmdNudgeLeft, so the eight key ids 20..27 map in order:
// Shift+Up, id 26, becomes static_cast<Nudge>(6).
void nudge(AppContext& context, int id) { context.editor().view().nudge(static_cast<Nudge>(id - kCmdNudgeLeft)); }

// Add text floats its bitmap as Paste floating section floats the clipboard.
void addText(AppContext& context, int) {
    // The lambda keeps a reference to the context, so the context must outlive the dialog that
    // calls it.
    openAddTextDialog(context, [&context](Image image) { return floatSection(context, std::move(image)); });
}

// A command found in both menus under the same text.
constexpr CommandRow both(int id, const char* text, CommandHandler handler, bool longWork = false) {
    // Fields not named keep their default initializers, so such a row has no shortcut, icon or
    // toggle.
    return CommandRow{.id = id, .menuText = text, .popupText = text, .longWork = longWork, .handler = handler};
}
// A keyOnly row has no menu or popup text. The Ctrl+arrow rows leave the handler null because only
// the floating-section placement reads those keys.
constexpr CommandRow keyOnly(int id, QKeyCombination key, CommandHandler handler = nullptr) {
    return CommandRow{.id = id, .key = key, .handler = handler};
}

// One command a row or two, as the menus list them.
// clang-format off
const CommandRow kFixedRows[] = {
    {.id = kCmdRevert, .menuText = "Revert\tCtrl+R", .popupText = "Revert", .key = ctrl(Qt::Key_R),
     .handler = [](AppContext& c, int) { c.editor().revert(); }},
    both(kCmdFlip, "Flip", onEditor<flipCommand>, true),
    both(kCmdMirror, "Mirror", onEditor<mirrorCommand>, true),
    both(kCmdNegative, "Negative", [](AppContext& c, int) { negativeCommand(c.editor()); }, true),
    both(kCmdRotateRight, "Rotate Right", onEditor<rotateRightCommand>, true),
    {.id = kCmdCrop, .menuText = "crop\tCtrl+X", .popupText = "crop\tCtrl+X", .key = ctrl(Qt::Key_X),
     .toolTip = "crop to selection", .icon = "crop",
     .longWork = true, .handler = onEditor<cropCommand>},
    both(kCmdGrayScale, "Gray Scale", [](AppContext& c, int) { grayScaleCommand(c.editor()); }, true),
    both(kCmdRotate180, "Rotate 180", onEditor<rotate180Command>, true),
    both(kCmdTwoColors, "Two Colors...", openTwoColorsWindow),
    both(kCmdRotateLeft, "Rotate Left", onEditor<rotateLeftCommand>, true),
    {.id = kCmdLoadImage, .menuText = "Load image\tCtrl+L", .popupText = "load image\tCtrl+L",
     .key = ctrl(Qt::Key_L), .toolTip = "load image", .icon = "load-image",
     .handler = [](AppContext& c, int) { loadImageCommand(c, c.files()); }},
    {.id = kCmdBrightContrast, .menuText = "Bright/Contrast...", .popupText = "Brightness...",
     .handler = openBrightContrastWindow},
    {.id = kCmdSaveImage, .menuText = "Save image\tCtrl+S", .popupText = "save image\tCtrl+S",
     .key = ctrl(Qt::Key_S), .toolTip = "save image", .icon = "save-image",
     .handler = [](AppContext& c, int) { saveImageCommand(c, c.files()); }},
    {.id = kCmdCopy, .menuText = "copy\tCtrl+C", .popupText = "copy\tCtrl+C", .key = ctrl(Qt::Key_C),
     .toolTip = "copy image/selection", .icon = "copy", .handler = copyToClipboard},
    {.id = kCmdPasteFloating, .menuText = "paste floating section\tCtrl+V",
     .popupText = "paste floating section\tCtrl+V", .key = ctrl(Qt::Key_V), .toolTip = "paste floating section",
     .icon = "paste-floating", .handler = pasteFloatingSection},
    {.id = kCmdPasteNewImage, .menuText = "paste new image\tCtrl+I", .popupText = "paste new image\tCtrl+I",
     .key = ctrl(Qt::Key_I), .toolTip = "paste new image", .icon = "paste-new-image", .handler = pasteAsNewImage},
    {.id = kCmdNewImage, .menuText = "New image\tCtrl+N", .popupText = "new image\tCtrl+N",
     .key = ctrl(Qt::Key_N), .toolTip = "new image", .icon = "new-image", .handler = openNewImageDialog},
    {.id = kCmdAddText, .menuText = "add text\tCtrl+T", .popupText = "add text\tCtrl+T", .key = ctrl(Qt::Key_T),
     .handler = addText},
    keyOnly(kCmdToggleCursorMode, plain(Qt::Key_Space),
            [](AppContext& c, int) { c.editor().view().toggleCursorMode(); }),
    keyOnly(kCmdNudgeLeft, plain(Qt::Key_Left), nudge),
    keyOnly(kCmdNudgeRight, plain(Qt::Key_Right), nudge),
    keyOnly(kCmdNudgeUp, plain(Qt::Key_Up), nudge),
    keyOnly(kCmdNudgeDown, plain(Qt::Key_Down), nudge),
    keyOnly(kCmdShrinkWidth, shift(Qt::Key_Left), nudge),
    keyOnly(kCmdGrowWidth, shift(Qt::Key_Right), nudge),
    keyOnly(kCmdShrinkHeight, shift(Qt::Key_Up), nudge),
    keyOnly(kCmdGrowHeight, shift(Qt::Key_Down), nudge),
    {.id = kCmdHelp, .menuText = "Help\tF1", .popupText = "Help\tF1", .key = plain(Qt::Key_F1),
     .toolTip = "show help window", .icon = "help", .handler = showHelpWindow},
    {.id = kCmdQuit, .menuText = "Quit", .popupText = "Quit", .key = ctrl(Qt::Key_Q),
     .handler = [](AppContext& c, int) { c.requestQuit(); }},
    {.id = kCmdUndo, .menuText = "undo\tCtrl+Z", .popupText = "undo\tCtrl+Z", .key = ctrl(Qt::Key_Z),
     .toolTip = "undo change", .iconSlot = kSlotIconUndo, .handler = [](AppContext& c, int) { c.editor().undo(); }},
    both(kCmdResizeCanvas, "resize canvas", openResizeCanvasDialog),
    {.id = kCmdRedo, .menuText = "redo\tCtrl+Y", .popupText = "redo\tCtrl+Y", .key = ctrl(Qt::Key_Y),
     .toolTip = "redo change", .iconSlot = kSlotIconRedo, .handler = [](AppContext& c, int) { c.editor().redo(); }},
    both(kCmdGaussianBlur, "Gaussian Blur", onEditor<gaussianBlurCommand>, true),
    both(kCmdResizeImage, "resize image", openResizeImageDialog),
    {.id = kCmdHistogram, .menuText = "Histogram", .toggle = true, .handler = toggleHistogramWindow},
    {.id = kCmdPalette, .menuText = "Palette", .toggle = true, .handler = togglePaletteWindow},
    {.id = kCmdSelector, .toolTip = "selector", .iconSlot = kSlotIconSelector,
     .handler = [](AppContext& c, int) { c.editor().view().setCursorMode(CursorMode::Selector); }},
    {.id = kCmdMover, .toolTip = "mover", .iconSlot = kSlotIconMover,
     .handler = [](AppContext& c, int) { c.editor().view().setCursorMode(CursorMode::Mover); }},
    both(kCmdQuantize, "Quantize...", openQuantizeWindow),
    {.id = kCmdFitWindow, .menuText = "Fit window to image", .handler = fitWindow},
    // Ctrl+Left is 44 and Ctrl+Right 43; read by the floating-section placement.
    keyOnly(kCmdFloatRotateRight, ctrl(Qt::Key_Right)),
    keyOnly(kCmdFloatRotateLeft, ctrl(Qt::Key_Left)),
    keyOnly(kCmdFloatMirror, ctrl(Qt::Key_Up)),
    keyOnly(kCmdFloatFlip, ctrl(Qt::Key_Down)),
    {.id = kCmdShowHistogram, .toolTip = "show histogram", .iconSlot = kSlotIconHistogram, .toggle = true,
     .handler = toggleHistogramWindow},
    {.id = kCmdCountColors, .toolTip = "count colors", .icon = "count-colors",
     .handler = [](AppContext& c, int) { countColorsCommand(c.editor(), c.platform()); }},
    {.id = kCmdShowPalette, .toolTip = "show palette", .iconSlot = kSlotIconPalette, .toggle = true,
     .handler = togglePaletteWindow},
};
// clang-format on

constexpr MenuEntry item(int id) { return MenuEntry{MenuEntryKind::Item, nullptr, id}; }
// An id of -1 marks entries that run no command: a Menu entry opens a submenu under its title, End
// closes the most recent one, and Separator draws a line.
constexpr MenuEntry menu(const char* title) { return MenuEntry{MenuEntryKind::Menu, title, -1}; }
constexpr MenuEntry end() { return MenuEntry{MenuEntryKind::End, nullptr, -1}; }
constexpr MenuEntry separator() { return MenuEntry{MenuEntryKind::Separator, nullptr, -1}; }

// Where the effects go: Gaussian Blur, then every effect in menu order
// (expanded by withEffects()).
constexpr int kEffectItems = -2;
// kEffectItems (-2) is an id that no command uses; withEffects() swaps it for the effect items
// before any layout is handed out.
constexpr MenuEntry effectItems() { return MenuEntry{MenuEntryKind::Item, nullptr, kEffectItems}; }
// These lists are shared by the menu bar and the popup, so both show the same items in the same
// order within each submenu.
#define TARNEL_EFFECT_ITEMS item(kCmdGaussianBlur), effectItems()
// The "paste..." submenu nests inside Edit and is closed by its own end() before the add text
// item.
#define TARNEL_EDIT_ITEMS                                                                                      \
    item(kCmdUndo), item(kCmdRedo), item(kCmdCopy), item(kCmdCrop), menu("paste..."), item(kCmdPasteFloating), \
        item(kCmdPasteNewImage), end(), item(kCmdAddText)
#define TARNEL_COLOR_ITEMS \
    item(kCmdQuantize), item(kCmdBrightContrast), item(kCmdTwoColors), item(kCmdGrayScale), item(kCmdNegative)
#define TARNEL_ROTATE_ITEMS \
    item(kCmdMirror), item(kCmdFlip), item(kCmdRotate180), item(kCmdRotateRight), item(kCmdRotateLeft)

// The layouts, a menu a line.
// clang-format off
const MenuEntry kMenuBar[] = {
    menu("File"), item(kCmdLoadImage), item(kCmdSaveImage), item(kCmdNewImage), item(kCmdRevert), item(kCmdQuit),
    end(),
    menu("Edit"), TARNEL_EDIT_ITEMS, end(),
    menu("Resize"), item(kCmdResizeCanvas), item(kCmdResizeImage), end(),
    menu("Effects"), TARNEL_EFFECT_ITEMS, end(),
    menu("Colors"), TARNEL_COLOR_ITEMS, end(),
    menu("Tools"), item(kCmdHistogram), item(kCmdPalette), end(),
    menu("Rotate"), TARNEL_ROTATE_ITEMS, end(),
    menu("View"), item(kCmdFitWindow), end(),
    menu("Help"), item(kCmdHelp), end(),
};

// The popup has no Histogram, Palette or Fit window item.
const MenuEntry kPopup[] = {
    menu("File..."), item(kCmdLoadImage), item(kCmdSaveImage), item(kCmdNewImage), item(kCmdRevert),
    item(kCmdQuit), end(), separator(),
    menu("Edit..."), TARNEL_EDIT_ITEMS, end(), separator(),
    menu("Resize..."), item(kCmdResizeCanvas), item(kCmdResizeImage), end(), separator(),
    menu("effects..."), TARNEL_EFFECT_ITEMS, end(), separator(),
    menu("colors..."), TARNEL_COLOR_ITEMS, end(), separator(),
    menu("Rotate..."), TARNEL_ROTATE_ITEMS, end(), separator(),
    item(kCmdHelp),
};

#undef TARNEL_EFFECT_ITEMS
#undef TARNEL_EDIT_ITEMS
#undef TARNEL_COLOR_ITEMS
#undef TARNEL_ROTATE_ITEMS
// clang-format on

// The fixed rows, then one row per effect (ids kCmdFirstEffect ..
// kCmdLastEffect) with the effects' own menu texts.
std::vector<CommandRow> allRows() {
    // The fixed rows come first, so commandRow() finds them before any effect row.
    std::vector<CommandRow> rows(std::begin(kFixedRows), std::end(kFixedRows));
    for (int id = kCmdFirstEffect; id <= kCmdLastEffect; ++id) {
        // The static_assert beside the ids ties this range to kEffectCount, so every id here is
        // expected to name an effect.
        const Effect effect = *effectForCommand(id);
        rows.push_back(CommandRow{
            .id = id,
            .menuText = effectMenuText(effect).data(),
            .popupText = effectPopupText(effect).data(),
            .longWork = true,
            .handler = [](AppContext& c, int effectId) { effectCommand(c.editor(), *effectForCommand(effectId)); }});
    }
    return rows;
}

// Copies a layout, replacing each kEffectItems placeholder with one item per effect in kAllEffects
// order. Every other entry passes through unchanged, so the Effects submenu becomes Gaussian Blur
// followed by all the effects.
std::vector<MenuEntry> withEffects(std::span<const MenuEntry> layout) {
    std::vector<MenuEntry> entries;
    for (const MenuEntry& entry : layout) {
        if (entry.id != kEffectItems) {
            entries.push_back(entry);
            continue;
        }
        // effectCommandId() gives kCmdFirstEffect plus the effect's command number, which matches
        // the ids of the rows built in allRows().
        for (const Effect effect : kAllEffects) entries.push_back(item(effectCommandId(effect)));
    }
    return entries;
}

// clang-format off
const int kToolBar[] = {
    kCmdNewImage, kCmdLoadImage, kCmdSaveImage, -1,
    kCmdCrop, kCmdCopy, kCmdPasteFloating, kCmdPasteNewImage, -1,
    kCmdUndo, kCmdRedo, -1,
    kCmdSelector, kCmdMover, -1,
    kCmdCountColors, kCmdShowHistogram, kCmdShowPalette, -1,
    kCmdHelp,
};
// clang-format on

}  // namespace

// The rows are built once, on the first call. Later calls reuse the same vector, so both spans and
// row pointers stay valid until exit.
std::span<const CommandRow> commandRows() {
    static const std::vector<CommandRow> rows = allRows();
    return rows;
}

// This is a linear search that returns the first row with a matching id. It returns nullptr for an
// id with no row, such as 16, 36 or 37.
const CommandRow* commandRow(int id) {
    const std::span<const CommandRow> rows = commandRows();
    const auto it = std::find_if(rows.begin(), rows.end(), [id](const CommandRow& r) { return r.id == id; });
    return it == rows.end() ? nullptr : &*it;
}

std::span<const MenuEntry> menuBarLayout() {
    // The expanded menu bar is built on the first call and kept for the whole run, like the rows.
    static const std::vector<MenuEntry> entries = withEffects(kMenuBar);
    return entries;
}

std::span<const MenuEntry> popupLayout() {
    // The popup layout is expanded in the same way. It lacks the Histogram, Palette and Fit window
    // items, so those three are reached only from the menu bar or the toolbar toggles.
    static const std::vector<MenuEntry> entries = withEffects(kPopup);
    return entries;
}
// The table is returned unexpanded, since no toolbar entry is an effect placeholder; its -1
// entries name no command id.
std::span<const int> toolbarLayout() { return kToolBar; }

}  // namespace tarnel
