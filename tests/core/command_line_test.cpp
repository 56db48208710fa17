/*
 * Checks two readers of command lines. The first splits a command the user typed into words by
 * shell-like quoting, without giving pipes, variables or chaining any effect. The second reads the
 * program's own arguments and decides whether to run, show help or the version, or report a
 * mistake. A last test checks the help text.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *line;
    // No value means the line is unfinished: an open quote or a backslash at the end. A blank line
    // is valid and gives an empty list, so a caller has to handle both.
    std::optional<QStringList> expected;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, ReadsWordsAsATerminalWouldWithoutRunningAnything)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(commandLine::split(QString::fromUtf8(c.line)), c.expected) << c.line;
}

// Single quotes keep everything as it stands. Inside double quotes a backslash is dropped before a
// quote or a dollar sign but kept before an n. Pieces that touch form one word, so pre'fix'"ed"
// becomes prefixed, and an empty pair of quotes still counts as a word.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(
        SplitCase{"gsettings set org.gnome.desktop.notifications show-banners false",
                  QStringList{"gsettings", "set", "org.gnome.desktop.notifications", "show-banners", "false"}},
        SplitCase{"  tool \t --flag  ", QStringList{"tool", "--flag"}}, SplitCase{"", QStringList{}},
        SplitCase{"   ", QStringList{}}, SplitCase{"'/opt/My Tools/dnd' on", QStringList{"/opt/My Tools/dnd", "on"}},
        SplitCase{"say \"it's on\"", QStringList{"say", "it's on"}},
        SplitCase{"say 'a \"b\" \\c'", QStringList{"say", "a \"b\" \\c"}},
        SplitCase{"say \"\\\"q\\\" \\$HOME \\n\"", QStringList{"say", "\"q\" $HOME \\n"}},
        SplitCase{"say a\\ b \\'c", QStringList{"say", "a b", "'c"}},
        SplitCase{"say '' \"\"", QStringList{"say", "", ""}},
        SplitCase{"say pre'fix'\"ed\"", QStringList{"say", "prefixed"}},
        // What a shell would do with these stays plain text: no pipe, no variable, no chaining.
        SplitCase{"tool $HOME; rm -rf ~ | cat && x",
                  QStringList{"tool", "$HOME;", "rm", "-rf", "~", "|", "cat", "&&", "x"}},
        SplitCase{"say 'open", std::nullopt}, SplitCase{"say \"open", std::nullopt},
        SplitCase{"say end\\", std::nullopt}));

// The program's own command line.
using Action = programArguments::Reading::Action;

struct ArgumentsCase {
    QStringList arguments;
    Action action;
    // Set as soon as the option is met, even if a later one turns the action into help.
    bool watchdog = false;
    // The exact message expected, left empty for rows that are no mistake, so those rows also
    // check that no message is given.
    const char *mistake = "";
    bool thought = false;
};

class ProgramArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, AnswersHelpVersionAndMistakesAndPassesTheToolkitsOptionsOn)
{
    const ArgumentsCase &c = GetParam();
    // The lists start with the first real argument. A program name left at the front would be
    // refused as unexpected, just like "notes.txt".
    const programArguments::Reading r = programArguments::read(c.arguments);
    EXPECT_EQ(r.action, c.action) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(r.watchdog, c.watchdog) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(r.mistake, QString::fromUtf8(c.mistake)) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(r.thought, c.thought) << c.arguments.join(u' ').toStdString();
}

// Reading stops at the first help, version or mistake, so "--bogus" after "--help" is never
// reported. The program's long options need two dashes. A toolkit option that takes a value
// swallows the next argument whatever it looks like: after "-session", "--help" is only a value
// and the program runs. "-style=fusion" already carries its value, and "-reverse" takes none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramArguments,
    ::testing::Values(ArgumentsCase{{}, Action::run}, ArgumentsCase{{"--watchdog"}, Action::run, true},
                      ArgumentsCase{{"--thought"}, Action::run, false, "", true},
                      ArgumentsCase{{"-thought"}, Action::mistake, false, "unknown option '-thought'"},
                      ArgumentsCase{{"--help"}, Action::help}, ArgumentsCase{{"-h"}, Action::help},
                      ArgumentsCase{{"--version"}, Action::version}, ArgumentsCase{{"-v"}, Action::version},
                      // The first answer decides.
                      ArgumentsCase{{"--watchdog", "--help", "--bogus"}, Action::help, true},
                      ArgumentsCase{{"--bogus", "--help"}, Action::mistake, false, "unknown option '--bogus'"},
                      ArgumentsCase{{"-x"}, Action::mistake, false, "unknown option '-x'"},
                      ArgumentsCase{{"--watch"}, Action::mistake, false, "unknown option '--watch'"},
                      ArgumentsCase{{"-watchdog"}, Action::mistake, false, "unknown option '-watchdog'"},
                      ArgumentsCase{{"-"}, Action::mistake, false, "unexpected argument '-'"},
                      ArgumentsCase{{"notes.txt"}, Action::mistake, false, "unexpected argument 'notes.txt'"},
                      // The toolkit's options, with one dash or two, their values taken along.
                      ArgumentsCase{{"-platform", "offscreen", "--watchdog"}, Action::run, true},
                      ArgumentsCase{{"--display", ":1", "-reverse", "-style=fusion", "-session", "--help"},
                                    Action::run},
                      ArgumentsCase{{"-display"}, Action::mistake, false, "option '-display' needs a value"}));

TEST(ProgramArguments, TheHelpNamesTheProgramAndEveryOption)
{
    // The space after the name is part of the check, so the usage line must go on after it.
    const QString text = programArguments::usage(QStringLiteral("sorvanel"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: sorvanel "))) << text.toStdString();
    for (const char *option : {"--help", "--version", "--watchdog"})
        EXPECT_TRUE(text.contains(QLatin1String(option))) << option;
    // The closing line break keeps the shell's prompt off the last line of the help.
    EXPECT_TRUE(text.endsWith(u'\n'));
}

} // namespace
