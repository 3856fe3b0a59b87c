/*
 * Keeps the quantize window's state apart from its widgets. open counts the working image's
 * colours and copies it into the preview slot. The control handlers that change a setting rewrite
 * the limit field or the lasting settings and disable Apply. test rebuilds the preview from the
 * working image in the workspace's runner and records the working revision it came from. apply
 * copies the preview back only while that revision still holds, and close frees the preview and
 * stores the offset that show turns back into a position.
 */
#include "quantize/quantize_session.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "core/progress.h"
#include "document/slots.h"
#include "quantize/color_count.h"
#include "quantize/palette_methods.h"
#include "quantize/refined.h"

namespace tarnel {

namespace {

// The slot of QuantizeSettings::limits that holds the method's limit.
std::size_t limitIndex(QuantizeMethod m) {
    // Uniform, Popularity and Adaptive (0, 1, 2) keep their own index, and Refined (15) maps to 3.
    // Callers pass only methods with an editable limit.
    return m == QuantizeMethod::Refined ? kRefinedLimitIndex : static_cast<std::size_t>(m);
}

// The number at the start of the text (after blanks and an optional sign),
// 0 when there is none; large values saturate.
long long leadingInteger(const std::string& text) {
    // Examples: "  12abc" gives 12, "-5" gives -5, and "abc" gives 0. Capping at 10^9 after each
    // digit keeps value * 10 from overflowing.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), 1000000000LL);
    return negative ? -value : value;
}

}  // namespace

std::string QuantizeSession::colorCountText(QuantizeMethod method, int value) {
    switch (method) {
    // Uniform's value is levels per channel, shown as levels^3: 3 shows 27 and 16 shows 4096.
    case QuantizeMethod::Uniform: return std::to_string(value * value * value);
    case QuantizeMethod::Popularity:
    case QuantizeMethod::Adaptive:
    case QuantizeMethod::Refined: return std::to_string(value);
    default: return std::to_string(fixedColorCount(method));
    }
}

// --- opening and closing ----------------------------------------------------------

bool QuantizeSession::open() {
    // Refused while already open or while any busy flag is set, before anything changes.
    if (m_open || m_workspace.busy() != 0) return false;
    ImageTable& images = m_workspace.images();
    // Engaged but empty: without a working image the window opens with an empty count.
    std::optional<std::string> count = std::string();
    if (const Image* working = images.find(kSlotWorking)) count = countInWork(*working);
    // Stopped while counting: the window does not open.
    if (!count) return false;
    m_open = true;
    m_applyEnabled = false;
    m_workspace.busyMask().set(kBusyQuantize);
    m_countText = std::move(*count);
    images.copy(kSlotWorking, kSlotPreview);
    return true;
}

std::optional<ScreenPoint> QuantizeSession::show(ScreenPoint client, int desktopW, int desktopH, int winW, int winH,
                                                 int toolbarHeight) {
    std::optional<ScreenPoint> place;
    if (m_settings.repositionPending) {
        m_settings.repositionPending = false;
        // max(..., 0) keeps clamp's range valid when the window is larger than the desktop. A
        // 1200-wide window on a 1024-wide desktop gets 0..0 instead of 0..-176.
        const int x = std::clamp(client.x + m_settings.offsetX, 0, std::max(desktopW - winW, 0));
        const int y = std::clamp(client.y + m_settings.offsetY, 0, std::max(desktopH - winH, 0));
        // The toolbar height is added after clamping, mirroring close, which subtracts it, so an
        // unclamped window returns to the y it was closed at.
        place = ScreenPoint{x, y + toolbarHeight};
    }
    // The controls come back as they were left; restoring is not a pick.
    methodChanged();
    return place;
}

void QuantizeSession::close(ScreenPoint window, ScreenPoint client, int toolbarHeight) {
    if (!m_open) return;
    m_open = false;
    m_applyEnabled = false;
    m_workspace.busyMask().clear(kBusyQuantize);
    m_workspace.images().free(kSlotPreview);
    m_workspace.redraw(kSlotWorking, true);
    m_settings.offsetX = window.x - client.x;
    m_settings.offsetY = window.y - client.y - toolbarHeight;
    m_settings.repositionPending = true;
}

// --- controls ------------------------------------------------------------------------

void QuantizeSession::methodChanged() {
    const QuantizeMethod m = m_settings.method;
    if (m_settings.paletteFile) {
        // The field shows the palette's colour count; its value stays.
        m_field.enabled = false;
        m_field.text = std::to_string(m_settings.palette.size());
        m_applyEnabled = false;
        return;
    }
    if (hasEditableLimit(m)) {
        m_field.enabled = true;
        m_field.maximum = m == QuantizeMethod::Uniform ? kUniformMaxLevels : kMethodMaxColors;
        // A stored limit outside 2..maximum is brought into range for the field only; the stored
        // value is not rewritten here.
        m_field.value = std::clamp(m_settings.limits[limitIndex(m)], kLimitMinimum, m_field.maximum);
    } else {
        m_field.enabled = false;  // its value stays as it was
    }
    m_field.text = colorCountText(m, m_field.value);
    m_applyEnabled = false;
}

void QuantizeSession::pickMethod(int index) {
    if (index < 0 || index >= kQuantizeMethodCount) return;
    m_settings.method = static_cast<QuantizeMethod>(index);
    // Leaving the palette file's entry keeps its colours in the settings.
    m_settings.paletteFile = false;
    methodChanged();
}

void QuantizeSession::pickPalette(std::vector<Color> colors) {
    // An empty list or one above kRefinedMaxColors is ignored, and the previous choice stays.
    if (colors.empty() || colors.size() > static_cast<std::size_t>(kRefinedMaxColors)) return;
    m_settings.paletteFile = true;
    m_settings.palette = std::move(colors);
    methodChanged();
}

int QuantizeSession::listIndex() const {
    return m_settings.paletteFile ? kPaletteFileEntry : static_cast<int>(m_settings.method);
}

void QuantizeSession::storeLimit() {
    // Only editable methods without a palette file own a limit slot; Apply is disabled either way.
    if (!m_settings.paletteFile && hasEditableLimit(m_settings.method))
        m_settings.limits[limitIndex(m_settings.method)] = m_field.value;
    m_applyEnabled = false;
}

void QuantizeSession::stepLimit(int steps) {
    if (!m_field.enabled) return;
    m_field.value = std::clamp(m_field.value + steps, kLimitMinimum, m_field.maximum);
    m_field.text = colorCountText(m_settings.method, m_field.value);
    storeLimit();
}

void QuantizeSession::editLimitText(const std::string& text) {
    if (!m_field.enabled) return;
    if (m_settings.method == QuantizeMethod::Uniform) {
        // Typed digits are not taken over as levels: the count stays.
        m_field.text = colorCountText(QuantizeMethod::Uniform, m_field.value);
    } else {
        // Out-of-range text is replaced and in-range text is kept as typed. "300" shows 256 with
        // value 256, "0" shows 2 with value 2, and "1" stays "1" with value 2 until
        // finishLimitEdit shows 2.
        const long long typed = leadingInteger(text);
        m_field.text = text;
        if (typed > kMethodMaxColors) m_field.text = std::to_string(kMethodMaxColors);
        if (typed < 1) m_field.text = std::to_string(kLimitMinimum);
        m_field.value = static_cast<int>(std::clamp<long long>(typed, kLimitMinimum, m_field.maximum));
    }
    storeLimit();
}

void QuantizeSession::finishLimitEdit() {
    if (m_field.enabled) m_field.text = colorCountText(m_settings.method, m_field.value);
}

void QuantizeSession::setDither(bool on) {
    m_settings.dither = on;
    m_applyEnabled = false;
}

void QuantizeSession::returnKey(bool limitFieldFocused) {
    if (limitFieldFocused) test();
}

// --- buttons ---------------------------------------------------------------------------

void QuantizeSession::test() {
    if (!m_open) return;
    const QuantizeMethod m = m_settings.method;
    const bool paletteFile = m_settings.paletteFile;
    ImageTable& images = m_workspace.images();
    bool made = false;
    // Without a selection the count is of the whole preview, counted in the
    // same work; a selection is counted as the view shows it, once shown.
    const bool countWhole = !m_workspace.selectionActive();
    std::string count;
    if (const Image* working = images.find(kSlotWorking)) {
        const Rect area = m_workspace.operationArea();
        // Fixed methods get limit 0, which they ignore. The current palette is passed in so that
        // runMethod can return it for the methods that keep it.
        const QuantizeOptions options{hasEditableLimit(m) ? m_field.value : 0, m_settings.dither};
        Palette palette = m_workspace.currentPalette();
        Image preview;
        const bool done = m_workspace.workRunner().run("Quantizing", [&] {
            {
                const ProgressScope quantizing(0, countWhole ? 0.95 : 1);
                // The work runs on a copy, so a stopped Test leaves both the working image and the
                // preview slot untouched.
                preview = *working;
                if (paletteFile) refinedRemapColors(preview, area, m_settings.palette, m_settings.dither);
                else palette = runMethod(preview, area, m, options, palette);
            }
            if (countWhole) {
                const ProgressScope counting(0.95, 1);
                count = std::to_string(countColors(preview));
            }
        });
        // Stopped: the preview, the palette and the controls stay as they were.
        if (!done) return;
        images.put(kSlotPreview, std::move(preview));
        m_workspace.currentPalette() = paletteFile ? m_settings.palette : std::move(palette);
        // The revision that apply and workspaceChanged compare against.
        m_testRevision = m_workspace.workingRevision();
        made = true;
    }
    // Normalises typed text such as "1" to the value actually used; Uniform's text is already its
    // count.
    if (!paletteFile && hasEditableLimit(m) && m != QuantizeMethod::Uniform) finishLimitEdit();
    m_workspace.redraw(kSlotPreview, true);
    if (made && countWhole) m_countText = std::move(count);
    else countAndShow(kSlotPreview);
    // Without a working image nothing was made, so Apply stays disabled.
    m_applyEnabled = made;
}

void QuantizeSession::source() {
    if (!m_open) return;
    std::optional<std::string> count;
    // With no selection the working image is counted first, and stopping that count returns before
    // anything changes.
    if (!m_workspace.selectionActive()) {
        const Image* working = m_workspace.images().find(kSlotWorking);
        if (working && !(count = countInWork(*working))) return;
    }
    m_applyEnabled = false;
    m_workspace.redraw(kSlotWorking, true);
    if (count) m_countText = std::move(*count);
    else countAndShow(kSlotWorking);
}

void QuantizeSession::apply() {
    if (!m_open || !m_applyEnabled) return;
    // Disabled before the checks, so each Test allows at most one Apply, even when this one is
    // refused.
    m_applyEnabled = false;
    // The working image changed since the Test, so the preview is stale and is not copied.
    if (m_workspace.workingRevision() != m_testRevision) return;
    if (!m_workspace.images().copy(kSlotPreview, kSlotWorking)) return;
    m_workspace.redraw(kSlotWorking, true);
    m_workspace.recordChange(kSlotWorking);
}

void QuantizeSession::workspaceChanged() {
    // Only ever disables Apply; enabling it again takes a new Test.
    if (m_applyEnabled && m_workspace.workingRevision() != m_testRevision) m_applyEnabled = false;
}

// The colour count of what the view shows: the selected area as shown, or
// the whole slot. Stopped, the count shown stays.
void QuantizeSession::countAndShow(int slot) {
    ImageTable& images = m_workspace.images();
    // If the selection cannot be grabbed, the whole slot is counted instead.
    const bool selected = m_workspace.selectionActive() && m_workspace.grabSelection(kSlotScratch);
    if (const Image* image = images.find(selected ? kSlotScratch : slot))
        if (std::optional<std::string> count = countInWork(*image)) m_countText = std::move(*count);
    if (selected) images.free(kSlotScratch);
}

std::optional<std::string> QuantizeSession::countInWork(const Image& image) {
    std::string count;
    // nullopt when the runner reports the count stopped.
    if (!m_workspace.workRunner().run("Counting colors", [&] { count = std::to_string(countColors(image)); }))
        return std::nullopt;
    return count;
}

}  // namespace tarnel
