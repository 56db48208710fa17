#include "core/command_line.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *line;
    std::optional<QStringList> expected;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, ReadsWordsAsATerminalWouldWithoutRunningAnything)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(commandLine::split(QString::fromUtf8(c.line)), c.expected) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(
        SplitCase{"gsettings set org.gnome.desktop.notifications show-banners false",
                  QStringList{"gsettings", "set", "org.gnome.desktop.notifications", "show-banners", "false"}},
        SplitCase{"  tool \t --flag  ", QStringList{"tool", "--flag"}},
        SplitCase{"", QStringList{}},
        SplitCase{"   ", QStringList{}},
        SplitCase{"'/opt/My Tools/dnd' on", QStringList{"/opt/My Tools/dnd", "on"}},
        SplitCase{"say \"it's on\"", QStringList{"say", "it's on"}},
        SplitCase{"say 'a \"b\" \\c'", QStringList{"say", "a \"b\" \\c"}},
        SplitCase{"say \"\\\"q\\\" \\$HOME \\n\"", QStringList{"say", "\"q\" $HOME \\n"}},
        SplitCase{"say a\\ b \\'c", QStringList{"say", "a b", "'c"}},
        SplitCase{"say '' \"\"", QStringList{"say", "", ""}},
        SplitCase{"say pre'fix'\"ed\"", QStringList{"say", "prefixed"}},
        // What a shell would do with these stays plain text: no pipe, no variable, no chaining.
        SplitCase{"tool $HOME; rm -rf ~ | cat && x", QStringList{"tool", "$HOME;", "rm", "-rf", "~", "|", "cat", "&&", "x"}},
        SplitCase{"say 'open", std::nullopt},
        SplitCase{"say \"open", std::nullopt},
        SplitCase{"say end\\", std::nullopt}));

} // namespace
