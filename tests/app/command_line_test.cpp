/*
 * Checks how the editor's arguments become an action and a file name. parseEditorArguments reads
 * the editor's own arguments and reports an error only for Usage. textRequest looks only for help
 * and version among arguments that may still hold Qt's options.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tarnel {
namespace {

TEST(CommandLine, ArgumentsGiveAnActionAndAFile) {
    // Each case gives the arguments, the action expected and the file expected.
    struct Case {
        std::vector<std::string> args;
        EditorAction action;
        std::string file;
    };
    // "--" ends the options, so what follows it is a file even when it starts with "-". A help
    // request wins over a file given before it. An unknown option, two files or an empty argument
    // each give Usage.
    const Case cases[] = {
        {{}, EditorAction::Run, ""},
        {{"photo.png"}, EditorAction::Run, "photo.png"},
        {{"--", "-odd name.png"}, EditorAction::Run, "-odd name.png"},
        {{"-"}, EditorAction::Run, "-"},  // a lone "-" is a file name, not an option
        {{"photo.png", "--help"}, EditorAction::Help, ""},
        {{"-v"}, EditorAction::Version, ""},
        {{"--", "--help"}, EditorAction::Run, "--help"},
        {{"--frobnicate"}, EditorAction::Usage, ""},
        {{"a.png", "b.png"}, EditorAction::Usage, ""},
        {{""}, EditorAction::Usage, ""},
    };
    for (const Case& c : cases) {
        const EditorArguments parsed = parseEditorArguments(c.args);
        EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.file, c.file) << testing::PrintToString(c.args);
        // An error message is present exactly when the action is Usage.
        EXPECT_EQ(parsed.error.empty(), c.action != EditorAction::Usage) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, HelpAndVersionAreFoundAmongOptionsTheEditorDoesNotKnow) {
    // Qt's own options stand beside them before Qt has taken them out.
    EXPECT_EQ(textRequest({"-platform", "offscreen", "--version"}), EditorAction::Version);
    // "-h" comes before "--version", so the first request found decides the result.
    EXPECT_EQ(textRequest({"-style", "fusion", "-h", "--version"}), EditorAction::Help);
    EXPECT_EQ(textRequest({"-platform", "offscreen", "photo.png"}), EditorAction::Run);
    // After "--" nothing is taken as a request.
    EXPECT_EQ(textRequest({"--", "--help"}), EditorAction::Run);
}

}  // namespace
}  // namespace tarnel
