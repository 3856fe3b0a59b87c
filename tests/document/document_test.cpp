#include "document/document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace tarnel {
namespace {

// The revision is what tools compare their copies with: it must change
// exactly when slot 4 gets new pixels through the document.
TEST(Document, TheRevisionChangesExactlyWhenTheWorkingImageGetsNewPixels) {
    using Step = std::function<void(Document&)>;
    struct Case {
        const char* what;
        Step before;  // not measured
        Step act;
        bool changes;
    };
    const Step nothing = [](Document&) {};
    const Step change = [](Document& d) {
        d.working().setPixel(0, 0, 0x123456);
        d.recordChange(kSlotWorking);
    };
    const Step undo = [](Document& d) { d.undo(); };
    const Case cases[] = {
        {"a new working image", nothing, [](Document& d) { d.setWorking(Image(3, 2, 24, 0)); }, true},
        {"a recorded change", nothing, change, true},
        {"a recorded change of another slot", nothing,
         [](Document& d) {
             d.images().put(kSlotScratch, Image(1, 1, 24, 0));
             d.recordChange(kSlotScratch);
         },
         false},
        {"undo", change, undo, true},
        // At either end the snapshot is copied again, undoing changes not recorded.
        {"undo at the first state", nothing, undo, true},
        {"redo",
         [&](Document& d) {
             change(d);
             undo(d);
         },
         [](Document& d) { d.redo(); }, true},
        {"redo at the last state", change, [](Document& d) { d.redo(); }, true},
        {"the source restored", change, [](Document& d) { d.restoreSource(); }, true},
        {"a new history", nothing, [](Document& d) { d.resetHistory(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        document.setWorking(Image(4, 3, 24, 0xFFFFFF));
        document.resetHistory();
        c.before(document);
        const std::uint64_t before = document.workingRevision();
        c.act(document);
        EXPECT_EQ(document.workingRevision() != before, c.changes);
    }
}

}  // namespace
}  // namespace tarnel
