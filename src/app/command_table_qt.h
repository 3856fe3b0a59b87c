#pragma once
// Every command of the main window as one row: its id, the menu bar's and
// the popup's texts, its key, its toolbar button and what it runs. The menu
// bar, the popup, the toolbar, the shortcuts and the dispatcher's handlers
// are all built from these rows; the layouts below only say where each id
// goes. A handler is a function its subsystem exports (a window's "open"
// function in the window's folder, a Qt-free command beside its pixels run
// on the editor).
//
// Texts are the user's, mixed case included; a menu text carries its key
// after a tab where the menu shows it.

#include <QKeyCombination>

#include <span>

namespace tarnel {

class AppContext;

// Runs a command; id tells apart the rows that share a handler (the
// nudges, the effects).
using CommandHandler = void (*)(AppContext& context, int id);

struct CommandRow {
    int id = -1;
    const char* menuText = nullptr;   // nullptr: not in the menu bar
    const char* popupText = nullptr;  // nullptr: not in the popup
    QKeyCombination key{};            // Qt::Key_unknown: no key
    // Toolbar button: tooltip (nullptr: no button), and its icon: one the
    // program carries (":/app/<icon>.png", with "<icon>@2x.png" for twice
    // the density) or a decoded image slot. No icon comes from the icon
    // theme, so the toolbar looks the same everywhere.
    const char* toolTip = nullptr;
    const char* icon = nullptr;
    int iconSlot = -1;
    bool toggle = false;  // a checkable menu item and toolbar button
    // Shows the wait cursor while it runs (work on the whole image).
    bool longWork = false;
    // nullptr: a key read only by the floating-section placement while it runs.
    CommandHandler handler = nullptr;

    bool hasKey() const { return key.key() != Qt::Key_unknown && key.key() != Qt::Key(0); }
};

// Every row, in id order; the row of an id, or nullptr.
std::span<const CommandRow> commandRows();
const CommandRow* commandRow(int id);

// Menu layouts: submenus open with Menu and close with End.
enum class MenuEntryKind { Item, Menu, End, Separator };
struct MenuEntry {
    MenuEntryKind kind;
    const char* title = nullptr;  // a submenu's title
    int id = -1;                  // an item's command
};
std::span<const MenuEntry> menuBarLayout();
std::span<const MenuEntry> popupLayout();
// The toolbar's command ids, left to right; -1 is a separator.
std::span<const int> toolbarLayout();

}  // namespace tarnel
