/*
 * Runs the Two Colors window's preview cycle: open() makes the swatch slots and sets the busy
 * flag, the controls change settings and mark a preview pending, check() computes it once the
 * deadline has passed, ok() copies the scratch preview into the working slot, and close() frees
 * the slots and resets. A preview is built in m_spare inside the work runner and then moved into
 * the scratch slot, and the image it replaces becomes the next m_spare. m_stale, m_lastThreshold
 * and m_previewRevision together decide whether the preview on screen is out of date.
 */
#include "twocolors/two_colors_session.h"

#include <algorithm>

#include "document/slots.h"

namespace tarnel {

namespace {

// Copies source into target, reusing target's pixels when the size is the
// same: a large preview is rebuilt on every check, and a fresh allocation
// would cost as much as the copy.
void copyInto(Image& target, const Image& source) {
    // A null target or one of another size is simply assigned. Otherwise the pixels are copied
    // into the existing buffer and the depth is taken over.
    if (target.isNull() || target.width() != source.width() || target.height() != source.height()) {
        target = source;
        return;
    }
    std::copy_n(source.data(), source.pixelCount(), target.data());
    target.setDepth(source.depth());
}

// Any value other than 1 maps to the second swatch; pickColor only passes 1 or 2.
int swatchSlot(int button) { return button == 1 ? kSlotTwoColorsFirst : kSlotTwoColorsSecond; }

}  // namespace

// --- opening and closing ----------------------------------------------------------

bool TwoColorsSession::open() {
    if (m_open || m_workspace.busy() != 0 || !m_workspace.images().exists(kSlotWorking)) return false;
    m_open = true;
    // reset() runs before the swatches are made, so they are filled with the default colours.
    reset();
    ImageTable& images = m_workspace.images();
    images.put(kSlotTwoColorsFirst, Image(kTwoColorSwatchSize, kTwoColorSwatchSize, 24, m_color1));
    images.put(kSlotTwoColorsSecond, Image(kTwoColorSwatchSize, kTwoColorSwatchSize, 24, m_color2));
    m_workspace.busyMask().set(kBusyTwoColors);
    return true;
}

void TwoColorsSession::close() {
    if (!m_open) return;
    m_open = false;
    ImageTable& images = m_workspace.images();
    // Freeing the scratch slot lets the closing redraw show the working image again.
    for (const int slot : {kSlotScratch, kSlotTwoColorsFirst, kSlotTwoColorsSecond}) images.free(slot);
    m_spare = Image();
    m_workspace.busyMask().clear(kBusyTwoColors);
    reset();
    m_workspace.redraw(kSlotWorking, true);
}

void TwoColorsSession::reset() {
    m_slider = kTwoColorDefaultSlider;
    m_dither = TwoColorDither::None;
    m_color1 = kDefaultTwoColor1;
    m_color2 = kDefaultTwoColor2;
    m_pending = true;
    // A deadline of 0 makes the first check after opening due at once, with both pending and stale
    // set.
    m_deadline = 0;
    m_stale = true;
    m_hasPreview = false;
}

void TwoColorsSession::ok() {
    if (!m_open) return;
    if (m_hasPreview) {
        // What is committed is what the settings shown give on the working
        // image as it is now, deferral or not.
        if (previewOutOfDate() && !computePreview()) return;
        m_pending = false;
        // When the copy fails, nothing is redrawn or recorded, but the session still closes.
        if (m_workspace.images().copy(kSlotScratch, kSlotWorking)) {
            m_workspace.redraw(kSlotWorking, true);
            m_workspace.recordChange(kSlotWorking);
        }
    }
    close();
}

// --- controls ------------------------------------------------------------------------

void TwoColorsSession::moveSlider(int value) {
    if (!m_open) return;
    m_slider = std::clamp(value, 0, kTwoColorSliderMax);
    // Each move pushes the deadline on. A move at 1000 ms gives 1330, and check() runs only once
    // the clock reads 1331 or more.
    m_deadline = m_clock() + kTwoColorsDeferralMs;
    m_pending = true;
}

void TwoColorsSession::pickDither(TwoColorDither dither) {
    if (!m_open) return;
    m_dither = dither;
    // The deadline is left as it is, so a slider deferral still running delays this request too.
    requestPreview(true);
}

bool TwoColorsSession::pickColor(int button) {
    if (!m_open || (button != 1 && button != 2)) return false;
    const std::optional<Color> chosen = m_requester.chooseColor(color(button));
    // m_open is tested again because the session may have closed while the requester was open.
    if (!chosen || !m_open) return false;
    const Color c = *chosen & kColorMask;
    (button == 1 ? m_color1 : m_color2) = c;
    if (Image* swatch = m_workspace.images().find(swatchSlot(button))) swatch->fill(c);
    requestPreview(true);
    return true;
}

void TwoColorsSession::workspaceChanged() {
    // Before the first preview, m_stale is already set, so only an existing preview needs this.
    if (m_open && m_hasPreview && m_workspace.workingRevision() != m_previewRevision) requestPreview(true);
}

void TwoColorsSession::requestPreview(bool stale) {
    m_pending = true;
    // Stale stays set until a computed preview clears it.
    m_stale = m_stale || stale;
}

std::string TwoColorsSession::thresholdCaption() const { return "Threshold " + std::to_string(m_slider); }

// --- the check -----------------------------------------------------------------------

bool TwoColorsSession::previewOutOfDate() const {
    // A slider that ends on the same threshold as the shown preview needs no recompute unless
    // something else changed.
    return m_stale || twoColorThreshold(m_slider) != m_lastThreshold ||
           (m_hasPreview && m_workspace.workingRevision() != m_previewRevision);
}

bool TwoColorsSession::previewDue() const {
    return m_open && m_pending && m_clock() > m_deadline && previewOutOfDate();
}

std::optional<std::int64_t> TwoColorsSession::msUntilCheck() const {
    if (!m_open || !m_pending) return std::nullopt;
    // The +1 matches check()'s strict test. With a deadline of 1330 and a clock of 1300, this
    // gives 31.
    return std::max<std::int64_t>(0, m_deadline + 1 - m_clock());
}

void TwoColorsSession::check() {
    if (!m_open || !m_pending || m_clock() <= m_deadline) return;
    // Pending is cleared first, so a stopped computation is not retried until a setting changes.
    m_pending = false;
    if (previewOutOfDate()) computePreview();
}

bool TwoColorsSession::computePreview() {
    const int threshold = twoColorThreshold(m_slider);
    ImageTable& images = m_workspace.images();
    const Image* working = images.find(kSlotWorking);
    // Without a working image, the settings count as shown, so later checks do not retry.
    if (!working) {
        m_lastThreshold = threshold;
        m_stale = false;
        return true;
    }
    const TwoColorOptions options{threshold, m_color1, m_color2, m_dither};
    const Rect area = intersected(m_workspace.operationArea(), working->rect());
    // The diffusion starts afresh at the selection's edges: the area is
    // converted as an image of its own.
    const bool apart = m_dither == TwoColorDither::SierraLite && m_workspace.selectionActive() && !area.isEmpty();
    Image& preview = m_spare;
    if (!m_workspace.workRunner().run("Reducing to two colors", [&] {
            copyInto(preview, *working);
            if (apart) {
                Image part = working->copy(area);
                convertTwoColors(part, part.rect(), options);
                preview.paste(part, area.left, area.top);
            } else {
                convertTwoColors(preview, area, options);
            }
        }))
        return false;
    m_lastThreshold = threshold;
    m_stale = false;
    // The finished preview goes to the scratch slot, and the image it displaces is kept as m_spare
    // so its pixels are reused.
    Image shown = std::move(preview);
    if (Image* previous = images.find(kSlotScratch)) m_spare = std::move(*previous);
    images.put(kSlotScratch, std::move(shown));
    m_hasPreview = true;
    m_previewRevision = m_workspace.workingRevision();
    m_workspace.redraw(kSlotScratch, true);
    return true;
}

}  // namespace tarnel
