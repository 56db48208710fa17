/*
 * Exercises the JSON store against a real temporary folder: loading, saving, appending, renaming,
 * setting damaged files aside and clearing stale temporary files. Tests plant or inspect bytes
 * directly through the fixture, behind the store's back, and then check what the store returns,
 * what it logs and what the folder holds. The recurring rule is that a failed operation leaves
 * earlier data whole, and that unreadable content is kept under a stamped name before it is
 * replaced. Some tests change process-wide state such as the umask, the environment or the table
 * of system calls, and put it back before later tests run.
 */
#include "core/durable_file.h"
#include "core/json_store.h"
#include "core/session_record.h"
#include "core/thought.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/copy_on_write_disk.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/no_free_descriptors.h"
#include "tests/support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QUuid>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Googletest builds a new fixture for each test, so every test begins with an empty temporary
// folder and an empty log. The data folder inside it does not exist until a store or write()
// creates it.
class JsonStoreTest : public ::testing::Test {
protected:
    // Deletes the folder and its contents when the fixture is destroyed. A forked child must
    // therefore leave without running destructors.
    QTemporaryDir tmp;
    // No test here moves this clock, so its time can be spelled out in expected names: copies set
    // aside end in "unreadable-20260301T091502Z".
    FakeClock clock{instant::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2), QTimeZone::utc()))};
    // Collects the messages of every store made by makeStore() in one test, in order.
    QStringList logged;

    QString dir() const { return tmp.path() + "/data"; }
    // The logger captures the fixture and not the local store, so it stays valid when the store is
    // returned by value. It is attached after construction, so anything logged by the constructor
    // would not be collected.
    JSONStore makeStore()
    {
        JSONStore s(dir(), clock);
        s.setLogger([this](const QString &m) { logged << m; });
        return s;
    }
    // Writes past the store and replaces existing content. A failed assertion leaves only this
    // helper, not the test that called it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(dir());
        QFile f(dir() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker tells a file that cannot be opened from one that is empty.
    QByteArray read(const QString &name)
    {
        QFile f(dir() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(JsonStoreTest, CreatesFolderOwnerOnlyAndKeepsExistingContent)
{
    JSONStore s = makeStore();
    EXPECT_TRUE(QDir(dir()).exists());
    const auto perms = QFile::permissions(dir());
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Only group and other bits are looked at. On Unix, Qt also reports the rights of the current
    // user, which would spoil a comparison for equality.
    EXPECT_FALSE(perms
                 & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                    | QFileDevice::WriteOther | QFileDevice::ExeOther));
    // Content planted between two stores shows that opening an existing folder does not clear it.
    write("keep.json", "[1]");
    JSONStore again = makeStore();
    EXPECT_EQ(read("keep.json"), QByteArray("[1]"));
}

TEST_F(JsonStoreTest, LoadGivesNothingForMissingOrUndecodableFiles)
{
    JSONStore s = makeStore();
    EXPECT_FALSE(s.load<QList<Thought>>("absent.json"));
    // Empty and cut-off text fails to parse, while "{}" is valid JSON of the wrong shape: a list
    // is expected.
    const QByteArray bad[] = {"", "{", "[{\"id\":", "{}", "not json"};
    for (const QByteArray &bytes : bad) {
        SCOPED_TRACE(bytes.constData());
        write("thoughts.json", bytes);
        EXPECT_FALSE(s.load<QList<Thought>>("thoughts.json"));
        EXPECT_EQ(read("thoughts.json"), bytes); // left untouched
    }
}

TEST_F(JsonStoreTest, SaveAndLoadRoundTripExactInstants)
{
    JSONStore s = makeStore();
    // The text needs escapes for quotes and the line break, and the instant has more decimals than
    // a default number format prints.
    Thought t(QStringLiteral("a \"quoted\" / note\nwith a line"), 781234567.123456789);
    // The sum is 0.30000000000000004 as a double; a writer that rounds to fewer than 17
    // significant digits would bring back another value.
    t.updatedAt = 0.1 + 0.2;
    ASSERT_TRUE(s.save(QList<Thought>{t}, "thoughts.json"));
    const auto back = s.load<QList<Thought>>("thoughts.json");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first(), t);
    // The note itself contains a line break, so this also shows that it was escaped and not
    // written raw.
    EXPECT_FALSE(read("thoughts.json").contains('\n')); // compact
}

TEST_F(JsonStoreTest, UnknownKeysAreIgnored)
{
    JSONStore s = makeStore();
    // Only "mood" is unknown; the other four keys are enough for a thought to load.
    write("t.json",
          R"([{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","text":"x","createdAt":1,"done":false,"mood":"ok"}])");
    EXPECT_TRUE(s.load<QList<Thought>>("t.json"));
}

// JSON has no notation for NaN or infinity. The save has to refuse such a value instead of writing
// a substitute, and the file saved earlier must keep its bytes.
TEST_F(JsonStoreTest, ValuesJsonCannotExpressFailTheWrite)
{
    JSONStore s = makeStore();
    ASSERT_TRUE(s.save(QList<Thought>{Thought("old", 1)}, "t.json"));
    const QByteArray before = read("t.json");
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        Thought t("x", bad);
        EXPECT_FALSE(s.save(QList<Thought>{t}, "t.json"));
    }
    EXPECT_EQ(read("t.json"), before);
}

// Every way a save can fail, while the file is opened or while it is written: the save says
// so and the data folder is exactly as it was (the old bytes whole, no new file left over).
enum class SaveBreak { folderGone, readOnlyFolder, folderInFilesPlace, noFreeDescriptors, fileSizeLimit };
// The writers differ in the store call or the record type they use, so each failure is tried on
// all three. Both enums index the name tables below, so their order matters.
enum class SaveWriter { streamedHistory, thoughts, privateFile };

using SaveFailureCase = std::tuple<SaveBreak, SaveWriter, bool>;

// Builds names such as "FileSizeLimitThoughtsLarge". Googletest needs them unique and made of
// letters and digits only.
std::string saveFailureName(const ::testing::TestParamInfo<SaveFailureCase> &info)
{
    // Indexed by the enum value: a new or moved enumerator needs the same change here, or tests
    // get a wrong name or read past the end.
    static const char *ways[] = {"FolderGone", "ReadOnlyFolder", "FolderInFilesPlace", "NoFreeDescriptors",
                                 "FileSizeLimit"};
    static const char *writers[] = {"StreamedHistory", "Thoughts", "PrivateFile"};
    const auto [way, writer, large] = info.param;
    return std::string(ways[int(way)]) + writers[int(writer)] + (large ? "Large" : "Small");
}

// Adds to the store fixture a uniform way to save through any writer and a snapshot of the folder
// to compare before and after.
class SaveFailureTest : public JsonStoreTest, public ::testing::WithParamInterface<SaveFailureCase> {
protected:
    static const char *fileName(SaveWriter w)
    {
        return w == SaveWriter::streamedHistory ? "history.json"
               : w == SaveWriter::thoughts      ? "thoughts.json"
                                                : "link.json";
    }

    // A document of `items` entries (a few dozen bytes each), in the writer's own form.
    static bool save(JSONStore &s, SaveWriter w, int items)
    {
        switch (w) {
        case SaveWriter::streamedHistory: {
            // Creates the records default-constructed; only the intent is then filled in, so that
            // they differ.
            QList<SessionRecord> records(items);
            for (int i = 0; i < items; ++i)
                records[i].intent = QString("goal %1").arg(i);
            return s.save(records, fileName(w));
        }
        case SaveWriter::thoughts: {
            QList<Thought> thoughts;
            for (int i = 0; i < items; ++i)
                thoughts.append(Thought(QString("thought %1").arg(i), i));
            return s.save(thoughts, fileName(w));
        }
        case SaveWriter::privateFile:
            // The single string grows at 40 characters per item, so 3 items give 120 characters
            // and 50,000 give two million.
            return s.savePrivateJson(QJsonObject{{"key", QString(items * 40, 'k')}}, fileName(w));
        }
        // Each enumerator returns above; this line covers a value outside the enum.
        return false;
    }

    // Names and contents of everything in the data folder ("<folder>" for a folder).
    QMap<QString, QByteArray> folderContents() const
    {
        // A sorted map makes two snapshots comparable whatever order the folder lists its entries
        // in. Hidden entries are included so that a leftover with a leading dot is noticed, and a
        // missing folder gives an empty map.
        QMap<QString, QByteArray> contents;
        for (const QFileInfo &info :
             QDir(dir()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QFile f(info.filePath());
            // The folder test comes first, so opening is only tried on entries that are not
            // folders.
            contents.insert(info.fileName(), info.isDir()                  ? QByteArray("<folder>")
                                             : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                           : QByteArray("<unreadable>"));
        }
        return contents;
    }
};

// A good small save comes first, then the obstacle, then the snapshot, then the save that must
// fail. The snapshot has to follow the obstacle, or the obstacle itself would show up as a
// difference.
TEST_P(SaveFailureTest, SaveReportsFailureAndLeavesTheFolderAsItWas)
{
    const struct {
        SaveBreak way;
        SaveWriter writer;
        bool large;
    } c{std::get<0>(GetParam()), std::get<1>(GetParam()), std::get<2>(GetParam())};
    // Root may write into a folder without write permission, so the save would succeed and the
    // test would fail for no reason.
    if (c.way == SaveBreak::readOnlyFolder && geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    JSONStore s = makeStore();
    ASSERT_TRUE(save(s, c.writer, 3));
    // The small size repeats the first document, while the large one runs past a megabyte, so that
    // a failure can also strike after a good part has been produced.
    const int items = c.large ? 50'000 : 3;
    // The folder goes only after the store exists, because constructing a store creates it.
    if (c.way == SaveBreak::folderGone) {
        ASSERT_TRUE(QDir(dir()).removeRecursively());
    }
    if (c.way == SaveBreak::folderInFilesPlace) {
        ASSERT_TRUE(QFile::remove(dir() + "/" + fileName(c.writer)));
        ASSERT_TRUE(QDir(dir()).mkdir(fileName(c.writer)));
    }
    const QMap<QString, QByteArray> before = folderContents();
    // Recorded separately, since a missing folder and an empty one give the same snapshot.
    const bool existed = QFileInfo::exists(dir());

    // Starts as true so that a way without a case below fails the test instead of passing
    // unnoticed.
    bool saved = true;
    switch (c.way) {
    case SaveBreak::folderGone:
    case SaveBreak::folderInFilesPlace: saved = save(s, c.writer, items); break;
    case SaveBreak::readOnlyFolder:
        // Without write permission no entry can be created or renamed in the folder, yet its files
        // can still be read for the comparison.
        QFile::setPermissions(dir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        saved = save(s, c.writer, items);
        // Restored at once, because the temporary folder could not be cleaned up otherwise.
        QFile::setPermissions(dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        break;
    case SaveBreak::noFreeDescriptors: {
        // Lives only inside this case: the snapshot after the switch opens files and needs
        // descriptors again.
        NoFreeDescriptors exhausted;
        saved = save(s, c.writer, items);
        break;
    }
    case SaveBreak::fileSizeLimit: {
        // Room for a few bytes only: the new file is cut off while it is written.
        FileSizeLimit full(16);
        saved = save(s, c.writer, items);
        break;
    }
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(QFileInfo::exists(dir()), existed);
    // Compares names as well as bytes, so a forgotten temporary file fails the test just as a
    // damaged original does.
    EXPECT_EQ(folderContents(), before);
}

// Five ways, three writers and two sizes make 30 tests, each with its own fixture.
INSTANTIATE_TEST_SUITE_P(Ways, SaveFailureTest,
                         ::testing::Combine(::testing::Values(SaveBreak::folderGone, SaveBreak::readOnlyFolder,
                                                              SaveBreak::folderInFilesPlace,
                                                              SaveBreak::noFreeDescriptors, SaveBreak::fileSizeLimit),
                                            ::testing::Values(SaveWriter::streamedHistory, SaveWriter::thoughts,
                                                              SaveWriter::privateFile),
                                            ::testing::Bool()),
                         saveFailureName);

TEST_F(JsonStoreTest, SaveFailsWhenTheTargetCannotBeReplaced)
{
    // Works as root too: a folder in the file's place cannot be replaced by a file.
    JSONStore s = makeStore();
    ASSERT_TRUE(QDir(dir()).mkdir("t.json"));
    EXPECT_FALSE(s.save(QList<Thought>{}, "t.json"));
    EXPECT_TRUE(QFileInfo(dir() + "/t.json").isDir());
    // Appending meets the same obstacle, and must not clear the folder out of the way either.
    s.appendLine("x", "t.json");
    EXPECT_TRUE(QFileInfo(dir() + "/t.json").isDir());
}

TEST_F(JsonStoreTest, PrivateSaveIsOwnerOnlyFromTheStartEvenOverAWiderFile)
{
    JSONStore store = makeStore();
    const QString path = dir() + "/secret.json";
    // A wide umask would make an ordinary new file readable by everyone.
    const mode_t old = umask(0);
    ASSERT_TRUE(store.savePrivateJson(QJsonObject{{"key", "x"}}, "secret.json"));
    umask(old);
    // The user bits belong to the mask because Qt reports the current user's rights beside the
    // owner's. Whatever remains after masking would be a right for group or others, or an execute
    // bit.
    const auto ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile::permissions(path) & ~ownerOnly, QFileDevice::Permissions());

    // The file is widened by hand, so that a save which takes over the old file's permissions
    // would be caught.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(store.savePrivateJson(QJsonObject{{"key", "y"}}, "secret.json"));
    EXPECT_EQ(QFile::permissions(path) & ~ownerOnly, QFileDevice::Permissions());
    EXPECT_EQ(read("secret.json"), QByteArray(R"({"key":"y"})"));
}

// A rename lasts a crash only once its folder is synced after it.
TEST_F(JsonStoreTest, ARenameIsFollowedByASyncOfItsFolder)
{
    // The replacement for fsync captures nothing, so what it shares with the test must be static.
    // Static data outlives one run, hence the clear() below.
    static QStringList synced;
    static QString movedTo;
    synced.clear();
    JSONStore s = makeStore();
    write("active-session.json", "{}");
    movedTo = dir() + "/ended.json";
    // Stands in for the real call, which it still makes. The path behind the descriptor comes from
    // /proc, and the suffix tells whether the new name already existed at that moment.
    durableFile::systemCalls().fsync = [](int fd) {
        // What the folder holds at the sync: the new name must be there already.
        synced << QFileInfo(QStringLiteral("/proc/self/fd/") + QString::number(fd)).symLinkTarget()
                      + (QFile::exists(movedTo) ? QStringLiteral(" after") : QStringLiteral(" before"));
        return ::fsync(fd);
    };
    const bool renamed = s.rename("active-session.json", "ended.json");
    // The table is shared by the whole process, so it is restored before an assertion can leave
    // the test.
    durableFile::systemCalls() = durableFile::realSystemCalls();
    ASSERT_TRUE(renamed);
    // Exactly one sync is expected, on the folder and after the rename. The canonical path is
    // needed because /proc reports paths with links resolved.
    EXPECT_EQ(synced, QStringList{QFileInfo(dir()).canonicalFilePath() + QStringLiteral(" after")});
}

TEST_F(JsonStoreTest, RemoveIsQuiet)
{
    JSONStore s = makeStore();
    // Removing a file that is not there must pass without trouble, so callers need not check
    // first.
    s.remove("nothing.json");
    write("x.json", "[]");
    s.remove("x.json");
    EXPECT_FALSE(QFile::exists(dir() + "/x.json"));
}

TEST_F(JsonStoreTest, AppendLineCreatesAndAppends)
{
    JSONStore s = makeStore();
    s.appendLine("one", "events.log");
    s.appendLine("two", "events.log");
    // Each line gets its own line break, including the last, so the next append starts on a fresh
    // line.
    EXPECT_EQ(read("events.log"), QByteArray("one\ntwo\n"));
}

TEST_F(JsonStoreTest, AppendNeverReplacesALogItCannotOpen)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores file permissions";
    JSONStore s = makeStore();
    write("events.log", "history\n");
    // Only the file is read-only while the folder stays writable. A store that fell back to
    // putting a new file in its place would succeed and lose the history.
    QFile::setPermissions(dir() + "/events.log", QFileDevice::ReadOwner);
    s.appendLine("new", "events.log");
    QFile::setPermissions(dir() + "/events.log", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(read("events.log"), QByteArray("history\n"));
}

TEST_F(JsonStoreTest, UnreadableFileIsKeptAsideBeforeItIsOverwritten)
{
    JSONStore s = makeStore();
    // One bad record (no "focusedSeconds") makes the whole history unreadable.
    const QByteArray damaged =
        R"([{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","profileName":"p","mode":"deep","intent":"",)"
        R"("startedAt":1,"endedAt":2,"attempts":0,"returns":0,"outcome":"completed"}])";
    write("history.json", damaged);
    // A failed load leaves the file where it is and only marks it; the copy is made when something
    // is about to overwrite it.
    EXPECT_FALSE(s.load<QList<SessionRecord>>("history.json"));
    EXPECT_TRUE(s.isUnreadable("history.json"));

    ASSERT_TRUE(s.save(QList<SessionRecord>{}, "history.json"));
    // The name is the file's own name plus a stamp from the fixture's clock, and the damaged bytes
    // must be complete.
    EXPECT_EQ(read("history.json.unreadable-20260301T091502Z"), damaged);
    EXPECT_EQ(read("history.json"), QByteArray("[]"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains("history.json.unreadable-20260301T091502Z"));

    // Only the first overwrite keeps a copy.
    ASSERT_TRUE(s.save(QList<SessionRecord>{}, "history.json"));
    // The first save replaced the damage with a readable file, so the second has nothing to keep.
    EXPECT_EQ(QDir(dir()).entryList({"history.json.unreadable-*"}).size(), 1);
}

TEST_F(JsonStoreTest, SecondUnreadableCopyInTheSameSecondGetsItsOwnName)
{
    write("settings.json", "{bad");
    {
        JSONStore s = makeStore();
        EXPECT_FALSE(s.loadJson("settings.json"));
        // Removing a file that failed to load sets its bytes aside as well; the check for "{bad"
        // below depends on it.
        s.remove("settings.json");
    }
    write("settings.json", "{worse");
    JSONStore s = makeStore();
    EXPECT_FALSE(s.loadJson("settings.json"));
    ASSERT_TRUE(s.save(QList<Thought>{}, "settings.json"));
    EXPECT_EQ(read("settings.json.unreadable-20260301T091502Z"), QByteArray("{bad"));
    // The clock has not moved, so both copies want the same stamp. The later one gets "-2" and the
    // earlier one is not overwritten.
    EXPECT_EQ(read("settings.json.unreadable-20260301T091502Z-2"), QByteArray("{worse"));
}

TEST_F(JsonStoreTest, AppendThatCannotOpenTheLogNeverReplacesIt)
{
    JSONStore s = makeStore();
    write("events.log", "history\n");
    {
        // The block ends before the log is read back, because reading needs a descriptor too. The
        // line "lost" is given up, and the next append continues after the old content.
        NoFreeDescriptors exhausted;
        s.appendLine("lost", "events.log");
    }
    EXPECT_EQ(read("events.log"), QByteArray("history\n"));
    s.appendLine("next", "events.log");
    EXPECT_EQ(read("events.log"), QByteArray("history\nnext\n"));
}

// A data file whose name is a link to a file elsewhere (or to nothing) is never read or
// written through; the link itself goes aside and a regular file takes its place.
TEST_F(JsonStoreTest, LinkInAFilesPlaceIsSetAsideNeverWrittenThrough)
{
    const QByteArray outside = "[]";
    const QString target = tmp.path() + "/outside.json";
    const QString missingTarget = tmp.path() + "/nowhere.json";
    // Each row brings its own load and save because the record types differ; the load only tells
    // whether anything was read.
    struct Case {
        const char *name;
        bool dangling;
        std::function<bool(JSONStore &)> load;
        std::function<bool(JSONStore &)> save;
    };
    const Case cases[] = {
        {"thoughts.json", false, [](JSONStore &s) { return bool(s.load<QList<Thought>>("thoughts.json")); },
         [](JSONStore &s) { return s.save(QList<Thought>{Thought("mine", 1)}, "thoughts.json"); }},
        {"history.json", false, [](JSONStore &s) { return bool(s.load<QList<SessionRecord>>("history.json")); },
         [](JSONStore &s) { return s.save(QList<SessionRecord>{SessionRecord()}, "history.json"); }},
        {"quote-deck.json", true, [](JSONStore &s) { return bool(s.loadJson("quote-deck.json")); },
         [](JSONStore &s) {
             return s.saveJson(QJsonObject{{"last", QJsonObject()}}, "quote-deck.json");
         }},
        {"thoughts.json", true, [](JSONStore &s) { return bool(s.load<QList<Thought>>("thoughts.json")); },
         [](JSONStore &s) { return s.save(QList<Thought>{}, "thoughts.json"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.dangling ? " dangling" : ""));
        // Rows share file names and the outside target, so both are cleared; makeStore() then
        // creates the folder again.
        QDir(dir()).removeRecursively();
        QFile::remove(target);
        JSONStore s = makeStore();
        if (!c.dangling) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(outside);
        }
        const QString link = dir() + "/" + c.name;
        ASSERT_TRUE(QFile::link(c.dangling ? missingTarget : target, link));

        // The outside file holds "[]", a valid list, so the refusal comes from the link and not
        // from the content.
        EXPECT_FALSE(c.load(s));
        EXPECT_TRUE(s.isUnreadable(c.name));
        ASSERT_TRUE(c.save(s));

        // isFile() follows links and would be true for a link to a file, hence the second
        // condition.
        EXPECT_TRUE(QFileInfo(link).isFile() && !QFileInfo(link).isSymLink());
        if (c.dangling)
            EXPECT_FALSE(QFileInfo::exists(missingTarget));
        else
            EXPECT_EQ(QFileInfo(target).size(), outside.size()) << "the link's target was written";
        const QString aside = dir() + "/" + c.name + ".unreadable-20260301T091502Z";
        // What was set aside is still a link to the old place, so the link itself was moved and
        // not a copy of its target.
        EXPECT_EQ(QFileInfo(aside).symLinkTarget(), c.dangling ? missingTarget : target);
    }
}

TEST_F(JsonStoreTest, LogIsNeverAppendedThroughALink)
{
    JSONStore s = makeStore();
    const QString target = tmp.path() + "/elsewhere.txt";
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("theirs\n");
    f.close();
    ASSERT_TRUE(QFile::link(target, dir() + "/events.log"));

    s.appendLine("mine", "events.log");
    // "theirs" and its line break make 7 bytes; a longer file would mean that the line went
    // through the link.
    EXPECT_EQ(QFileInfo(target).size(), 7);
    EXPECT_FALSE(QFileInfo(dir() + "/events.log").isSymLink());
    // Only the end is compared, which leaves room for other lines before it.
    EXPECT_TRUE(read("events.log").endsWith("mine\n"));
    EXPECT_TRUE(QFileInfo(dir() + "/events.log.unreadable-20260301T091502Z").isSymLink());
}

TEST_F(JsonStoreTest, ExistingFolderIsTightenedAndNewFilesArePrivate)
{
    QDir().mkpath(dir());
    // Qt's permission value has one hex digit each for owner, user, group and others, from left to
    // right.
    QFile::setPermissions(dir(), QFileDevice::Permissions(0x7755)); // rwxr-xr-x
    JSONStore s = makeStore();
    // The mask 0x7077 leaves out the user digit, which depends on who runs the test. 0x7000 is
    // then full access for the owner alone.
    EXPECT_EQ(QFileInfo(dir()).permissions() & 0x7077, QFileDevice::Permissions(0x7000))
        << "group and others see nothing";

    ASSERT_TRUE(s.save(QList<Thought>{}, "thoughts.json"));
    ASSERT_TRUE(s.save(QList<SessionRecord>{}, "history.json"));
    s.appendLine("x", "events.log");
    for (const char *name : {"thoughts.json", "history.json", "events.log"}) {
        SCOPED_TRACE(name);
        // 6 is read plus write, so files are neither executable nor open to anyone but the owner.
        EXPECT_EQ(QFileInfo(dir() + "/" + name).permissions() & 0x7077, QFileDevice::Permissions(0x6000));
    }
}

TEST_F(JsonStoreTest, FilesFarBeyondAnyRealSizeAreRefusedAndMovedAside)
{
    EXPECT_EQ(JSONStore::sizeLimit("thoughts.json"), qint64(64) << 20);
    EXPECT_EQ(JSONStore::sizeLimit("history.json"), qint64(256) << 20);
    EXPECT_EQ(JSONStore::sizeLimit("history-cleared.json"), qint64(256) << 20);

    // A valid document just over the bound, and one just under it.
    const qint64 limit = JSONStore::sizeLimit("thoughts.json");
    // A bracket at each end and spaces between make a valid empty list, so size is the only ground
    // for refusing it. It is one byte over 64 MiB, that is 67,108,865 bytes.
    QByteArray big(limit + 1, ' ');
    big[0] = '[';
    big[big.size() - 1] = ']';
    write("thoughts.json", big);
    JSONStore s = makeStore();
    EXPECT_FALSE(s.load<QList<Thought>>("thoughts.json"));
    EXPECT_TRUE(s.isUnreadable("thoughts.json"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith("refused thoughts.json")) << logged.first().toStdString();

    ASSERT_TRUE(s.save(QList<Thought>{}, "thoughts.json"));
    // The full size shows that the refused file was kept whole and not cut to the limit.
    EXPECT_EQ(QFileInfo(dir() + "/thoughts.json.unreadable-20260301T091502Z").size(), limit + 1);
    EXPECT_EQ(read("thoughts.json"), QByteArray("[]"));

    // Dropping the bracket and one space and adding the bracket again gives exactly the limit,
    // which is still accepted.
    big.chop(2);
    big.append(']');
    write("thoughts.json", big);
    EXPECT_TRUE(s.load<QList<Thought>>("thoughts.json"));
}

// A small file that grew past what it can hold is damage, whatever it holds: a valid
// settings object padded with a deep unknown value is refused before it is parsed.
TEST_F(JsonStoreTest, SmallFilesAreBoundedByWhatTheyCanHold)
{
    struct Case {
        const char *name;
        qint64 limit;
    };
    // The bounds are 1 MiB for three of the names and 4 MiB for profiles and the active session.
    for (const Case c : {Case{"settings.json", qint64(1) << 20}, Case{"phone-link.json", qint64(1) << 20},
                         Case{"quote-deck.json", qint64(1) << 20}, Case{"profiles.json", qint64(4) << 20},
                         Case{"active-session.json", qint64(4) << 20}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JSONStore::sizeLimit(c.name), c.limit);
        QByteArray padded = R"({"language":"en","padding":[)";
        // Adds three bytes at a time until the text is past the limit. The closing part below
        // makes it valid JSON again, so a parser alone would have accepted it.
        while (padded.size() <= c.limit)
            padded += "[],";
        padded += "[]]}";
        write(c.name, padded);
        JSONStore s = makeStore();
        EXPECT_FALSE(s.loadJson(c.name));
        EXPECT_TRUE(s.isUnreadable(c.name));
    }
}

TEST_F(JsonStoreTest, ByteOrderMarksInStoredTextAreKept)
{
    const QChar mark(0xFEFF);
    // The mark stands at the start, doubled at the start, at the end and alone. Text decoders
    // commonly drop a leading mark, which would change the first two and empty the last.
    const QString texts[] = {QString(mark) + "note", QString(2, mark) + "two", "end" + QString(mark), QString(mark)};
    JSONStore s = makeStore();
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(s.save(QList<Thought>{Thought(text, 1)}, "thoughts.json"));
        const auto thoughts = s.load<QList<Thought>>("thoughts.json");
        ASSERT_TRUE(thoughts);
        EXPECT_EQ(thoughts->first().text, text);

        SessionRecord r;
        // The same text goes into three fields of one record, and the comparison below covers the
        // record as a whole.
        r.profileName = text;
        r.intent = text;
        r.exitReason = text;
        ASSERT_TRUE(s.save(QList<SessionRecord>{r}, "history.json"));
        const auto history = s.load<QList<SessionRecord>>("history.json");
        ASSERT_TRUE(history);
        EXPECT_EQ(history->first(), r);
    }
    // Written escaped by hand, and after a mark that opens the whole file.
    write("thoughts.json",
          "\xEF\xBB\xBF"
          R"([{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","text":"\ufeffx","createdAt":1,"done":false}])");
    const auto escaped = s.load<QList<Thought>>("thoughts.json");
    ASSERT_TRUE(escaped);
    // The three bytes that open the file are skipped as an encoding mark, while the escaped one
    // inside the text is content and stays.
    EXPECT_EQ(escaped->first().text, QString(mark) + "x");
}

// One damaged record costs that record only: the others are read, the loss is logged and the
// whole file is copied aside at once, before anything can be saved over it.
struct DamageCase {
    // Becomes the last part of the test name, so it may hold only letters and digits.
    const char *name;
    // The three items as written, to be damaged; the damaged file.
    std::function<QByteArray(const QList<QByteArray> &)> damage;
    // Positions in the original list of the items that must survive, in the order they are read
    // back.
    QList<int> kept;
};

// Runs each kind of damage on a list of records. A test supplies three good items and a label for
// each; the parameter says how to break the file and which items remain.
class RecordDamageTest : public JsonStoreTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // Each item of a saved list on its own, as the file holds it.
    template <class T>
    QList<QByteArray> items(const QList<T> &list)
    {
        // Each item is saved as a list of one, and the outer brackets are cut off: "[{...}]" gives
        // "{...}". The damage thus works on the store's own output, not on hand-written JSON.
        JSONStore s = makeStore();
        QList<QByteArray> out;
        for (const T &item : list) {
            EXPECT_TRUE(s.save(QList<T>{item}, "one.json"));
            out << read("one.json").mid(1).chopped(1);
        }
        return out;
    }

    template <class T>
    void expectKept(const QList<T> &all, const QString &name, const std::function<QString(const T &)> &label)
    {
        // The order matters: the items are produced by a first store, the broken file is planted,
        // and only then does a fresh store read it.
        const QByteArray damaged = GetParam().damage(items(all));
        write(name, damaged);
        JSONStore s = makeStore();
        const auto loaded = s.template loadRecords<T>(name);
        ASSERT_TRUE(loaded) << damaged.constData();
        QStringList labels;
        for (const T &item : loaded->items)
            labels << label(item);
        // The expected labels come from the undamaged list through the same function, so a
        // mismatch names the item that was lost or read by mistake.
        QStringList expected;
        for (int i : GetParam().kept)
            expected << label(all[i]);
        EXPECT_EQ(labels, expected) << damaged.constData();
        EXPECT_TRUE(loaded->partial);
        // Unlike a plain load, this one makes its copy while loading, before any save, and reports
        // the copy's name.
        EXPECT_EQ(loaded->keptAs, name + ".unreadable-20260301T091502Z");
        EXPECT_EQ(read(loaded->keptAs), damaged);
        EXPECT_EQ(read(name), damaged) << "copied, not moved";
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_TRUE(logged.first().startsWith("skipped ")) << logged.first().toStdString();
        // The next save keeps what was read, and sets nothing aside again.
        ASSERT_TRUE(s.save(loaded->items, name));
        // The save overwrites a file already copied, so a second copy would only repeat the first.
        EXPECT_EQ(QDir(dir()).entryList({name + ".unreadable-*"}).size(), 1);
    }
};

TEST_P(RecordDamageTest, HistoryKeepsEveryRecordItCanRead)
{
    QList<SessionRecord> records(3);
    for (int i = 0; i < 3; ++i) {
        records[i].id = QUuid::createUuid();
        // The names P0 to P2 serve as labels, and the damage "MiddleHasNoName" searches the
        // written bytes for "P1" in quotes.
        records[i].profileName = QString("P%1").arg(i);
    }
    expectKept<SessionRecord>(records, "history.json", [](const SessionRecord &r) { return r.profileName; });
}

TEST_P(RecordDamageTest, ThoughtsKeepEveryThoughtTheyCanRead)
{
    // The texts follow the same pattern as the profile names, so the same damage functions fit
    // both kinds of record.
    const QList<Thought> thoughts{Thought("P0", 1), Thought("P1", 2), Thought("P2", 3)};
    expectKept<Thought>(thoughts, "thoughts.json", [](const Thought &t) { return t.text; });
}

// Puts the pieces back into a list without checking them, so broken items pass through as they
// are.
QByteArray joined(const QList<QByteArray> &items)
{
    return "[" + QByteArrayList(items).join(',') + "]";
}

INSTANTIATE_TEST_SUITE_P(Damage, RecordDamageTest,
                         ::testing::Values(DamageCase{"MiddleHasNoName",
                                                      [](const QList<QByteArray> &i) {
                                                          // Replaces the four bytes of "P1" with its quotes by
                                                          // null: the JSON stays valid, but a required text
                                                          // has the wrong type.
                                                          QByteArray middle = i[1];
                                                          const qsizetype key = middle.indexOf("\"P1\"");
                                                          middle.replace(key, 4, "null");
                                                          return joined({i[0], middle, i[2]});
                                                      },
                                                      {0, 2}},
                                           DamageCase{"MiddleCutInHalf",
                                                      [](const QList<QByteArray> &i) {
                                                          // Half an object leaves a brace open, so the reader
                                                          // has to find the start of the third item again
                                                          // without relying on balanced brackets.
                                                          return joined({i[0], i[1].left(i[1].size() / 2), i[2]});
                                                      },
                                                      {0, 2}},
                                           DamageCase{"FirstIsNoObject",
                                                      [](const QList<QByteArray> &i) {
                                                          // A bare number is valid JSON but no record; the two
                                                          // objects after it still count.
                                                          return joined({"17", i[1], i[2]});
                                                      },
                                                      {1, 2}},
                                           DamageCase{"FileCutOff",
                                                      [](const QList<QByteArray> &i) {
                                                          // Takes away the closing bracket and nearly half of
                                                          // the last item, as when writing stops early. The
                                                          // two complete items remain.
                                                          const QByteArray whole = joined(i);
                                                          return whole.left(whole.size() - i[2].size() / 2);
                                                      },
                                                      {0, 1}},
                                           DamageCase{"GarbageAfterTheEnd",
                                                      [](const QList<QByteArray> &i) { return joined(i) + "]x"; },
                                                      {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

TEST_F(JsonStoreTest, ListsThatMustBeWholeStayAllOrNothing)
{
    // A plain load reads item by item too, yet one bad item still makes the file unreadable.
    JSONStore s = makeStore();
    ASSERT_TRUE(s.save(QList<Thought>{Thought("good", 1)}, "t.json"));
    // Takes off the closing bracket and adds an item whose text is a number, so a good item and a
    // bad one share the list.
    write("t.json", read("t.json").chopped(1) + ",{\"text\":1}]");
    EXPECT_FALSE(s.load<QList<Thought>>("t.json"));
    EXPECT_TRUE(s.isUnreadable("t.json"));
    // Records need a list to begin with.
    write("thoughts.json", "{}");
    // Even the forgiving load refuses an object at the top level, since there are no items to pick
    // from.
    EXPECT_FALSE(s.loadRecords<Thought>("thoughts.json"));
    EXPECT_TRUE(s.isUnreadable("thoughts.json"));
}

TEST(JsonStoreDefaultDirectory, FollowsXdgAndNeverGoesRelative)
{
    // Both variables belong to the whole process and are put back at the end, because later tests
    // may depend on them.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", "/tmp/xdg-data");
    EXPECT_EQ(JSONStore::defaultDirectory(), std::optional<QString>("/tmp/xdg-data/Sorvanel"));
    // A relative value is passed over in favour of the path under HOME; otherwise data would land
    // wherever the program was started.
    qputenv("XDG_DATA_HOME", "relative/data");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(JSONStore::defaultDirectory(), std::optional<QString>("/home/someone/.local/share/Sorvanel"));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", "");
    const auto fallback = JSONStore::defaultDirectory();
    // With neither variable usable, having no folder is an accepted answer; a relative one is not.
    if (fallback) {
        EXPECT_TRUE(QDir::isAbsolutePath(*fallback));
    }
    // qgetenv gives an empty result for an unset variable, so an empty old value is turned back
    // into an unset one.
    qputenv("XDG_DATA_HOME", oldData);
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", oldHome);
}

} // namespace

namespace {

// Gives the file the modification time it would have if it were last written `ago` seconds back.
void ageBy(const QString &path, qint64 ago)
{
    // ReadWrite keeps the content, and setFileTime needs an open file. The age counts from the
    // system clock, not from the fixture's fixed one; a negative age puts the time in the future.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ago), QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(JsonStoreTest, StaleTemporaryFilesOfItsOwnSavesAreRemovedAtStart)
{
    const QStringList names{"history.json", "events.log", "thoughts.json", "ended-session-*.json"};
    // Ten minutes, well past the age at which a temporary file counts as abandoned. The rows place
    // that age above 4 minutes and at no more than 5.
    constexpr qint64 kOld = 10 * 60;
    // To be removed, a name must be one of those asked for, followed by a dot and exactly six
    // letters or digits, and the file must be old enough. Each row that stays breaks one of these
    // conditions.
    const struct {
        const char *name;
        qint64 age;
        bool removed;
    } files[] = {
        {"history.json.Ab12Cd", kOld, true},
        {"history.json.ZZZZZZ", 5 * 60, true},
        {"events.log.q9z0aa", 24 * 3600, true},
        {"ended-session-1b4e28ba-2fa1-11d2-883f-0016d3cca427.json.x0X0x0", kOld, true}, // by its wildcard
        {"History.json.Ab12Cd", kOld, false},                                           // names are told apart by case
        {"ended-session.json.Ab12Cd", kOld, false},
        {"history.json", kOld, false},       // the data itself
        {"history.json.Ab12C", kOld, false}, // not the pattern of a write
        {"history.json.Ab12Cde", kOld, false},
        {"history.json.Ab-2Cd", kOld, false},
        {"notes.txt.Ab12Cd", kOld, false},     // not one of the program's files
        {"profiles.json.Ab12Cd", kOld, false}, // not among the names asked for
        {"history.json.unreadable-20260301T091502Z", kOld, false},
        {"thoughts.json.Fresh1", 0, false}, // a save may be writing it now
        {"thoughts.json.Recent", 4 * 60, false},
        {"thoughts.json.Future", -3600, false}, // the clock was set back since
    };
    for (const auto &f : files) {
        write(f.name, "[]");
        ageBy(dir() + "/" + f.name, f.age);
    }
    // A folder and a link whose names fit the pattern; both must still be there afterwards.
    QDir().mkpath(dir() + "/thoughts.json.FOLDER");
    ASSERT_TRUE(QFile::link(dir() + "/history.json", dir() + "/events.log.LINKED"));

    JSONStore s = makeStore();
    // Four is the number of rows marked as removed; the folder and the link are not counted.
    EXPECT_EQ(s.removeStaleTemporaries(names), 4);
    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(dir() + "/" + f.name), !f.removed) << f.name;
    EXPECT_TRUE(QFileInfo(dir() + "/thoughts.json.FOLDER").isDir());
    EXPECT_TRUE(QFileInfo(dir() + "/events.log.LINKED").isSymLink());
    EXPECT_EQ(read("history.json"), QByteArray("[]"));
    // One summary line is logged for the whole run, not one for each file.
    EXPECT_EQ(logged, QStringList{"removed 4 temporary files left by an earlier stop"});

    // Once it has lain there long enough, it goes too.
    ageBy(dir() + "/thoughts.json.Fresh1", kOld);
    EXPECT_EQ(s.removeStaleTemporaries(names), 1);
    EXPECT_FALSE(QFile::exists(dir() + "/thoughts.json.Fresh1"));
}

// Other programs (an indexer, a backup) open files in the folder while the clean-up runs;
// none of them may stop the program, and every stale file still goes.
TEST_F(JsonStoreTest, ACleanUpOutlivesAnotherProcessOpeningItsCandidates)
{
    constexpr int kFiles = 2000;
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        // Base 36 with six places gives endings that fit the pattern of a temporary name: 35
        // becomes "00000z" and 1999 becomes "0001jj".
        const QString name = QStringLiteral("history.json.%1").arg(i, 6, 36, QLatin1Char('0'));
        write(name, "[]");
        ageBy(dir() + "/" + name, 3600);
        paths << dir() + "/" + name;
    }
    const pid_t cleaner = ::fork();
    ASSERT_GE(cleaner, 0);
    // The child reports through its exit code and leaves by _exit, which runs no destructors;
    // otherwise it would delete the temporary folder the parent still uses.
    if (cleaner == 0) {
        JSONStore s(dir(), clock);
        ::_exit(s.removeStaleTemporaries({"history.json"}) == kFiles ? 0 : 1);
    }
    // Names are encoded beforehand, so the loop below spends its time opening files.
    QList<QByteArray> native;
    for (const QString &p : paths)
        native << QFile::encodeName(p);
    int status = 0;
    // WNOHANG returns 0 while the child still runs, so the parent keeps opening files until the
    // clean-up has ended and its status is known.
    while (::waitpid(cleaner, &status, WNOHANG) == 0) {
        for (const QByteArray &p : native) {
            // Failing to open is expected, as files vanish during the loop.
            const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Death by a signal is told apart from a wrong count, which shows as exit code 1 in the next
    // check.
    ASSERT_FALSE(WIFSIGNALED(status)) << "the clean-up died of signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every stale file went";
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{});
}

// A second copy's clean-up running beside a copy that saves: no save is lost. Each close is
// slow, as under load, which keeps the new file waiting a moment once it is written.
TEST_F(JsonStoreTest, SavesBesideAnotherCopysCleanUpAreNeverLost)
{
    write("history.json", "[]");
    // Forked before close is replaced, so only the saving process is slowed down.
    const pid_t cleaner = ::fork();
    ASSERT_GE(cleaner, 0);
    if (cleaner == 0) {
        JSONStore s(dir(), clock);
        // Has no end of its own; the parent stops it with a signal once the saves are done.
        for (;;)
            s.removeStaleTemporaries({"history.json"});
    }
    // Closes the descriptor first and then waits 2 ms before passing on the result, so the
    // clean-up has time to come across the new file.
    durableFile::systemCalls().close = [](int fd) {
        const int r = ::close(fd);
        ::usleep(2000);
        return r;
    };
    JSONStore s = makeStore();
    int lost = 0;
    constexpr int kSaves = 50;
    // Saves [0] to [49] in turn and counts the failures instead of stopping at the first, so the
    // message gives the full number.
    for (int i = 0; i < kSaves; ++i)
        lost += s.saveJson(QJsonArray{i}, "history.json") ? 0 : 1;
    durableFile::systemCalls() = durableFile::realSystemCalls();
    ::kill(cleaner, SIGKILL);
    ::waitpid(cleaner, nullptr, 0);
    EXPECT_EQ(lost, 0) << "of " << kSaves;
    // The last save must be the one on disk, and the next check shows that no temporary file
    // stayed behind.
    EXPECT_EQ(s.loadJson("history.json"), QJsonValue(QJsonArray{kSaves - 1}));
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{"history.json"});
}

// A copy-on-write disk puts every write into new blocks: room set aside there stays usable
// on the full disk only because its file is marked to be written in place from the start.
TEST(CopyOnWriteRoom, ARoomReservedBeforeTheDiskFilledTakesItsRecordInPlace)
{
    CopyOnWriteDisk disk;
    // The disk says what it lacks on this machine, and the test is skipped with that as its
    // reason.
    if (disk.missing())
        GTEST_SKIP() << "needs " << disk.missing();
    JSONStore store(disk.folder());
    const QString room = QStringLiteral("ended-session-room.json");
    const qint64 size = 64 * 1024;
    ASSERT_TRUE(store.reserve(room, "[]", size));
    // Filled only after the room was reserved, so the later write has to manage with the blocks it
    // already owns.
    disk.fill();

    // 61,440 letters, two quotes and two brackets make 61,444 bytes, which fit the 65,536
    // reserved.
    const QByteArray record = "[" + QByteArray(60 * 1024, 'r').prepend('"').append('"') + "]";
    qint64 offered = 0;
    const bool written = store.saveInRoom(room, [&](qint64 space) -> std::optional<QByteArray> {
        offered = space;
        return record;
    });
    EXPECT_TRUE(written) << "the write into the room needed new blocks";
    // The callback is told the whole reserved size, not what is left beside the placeholder "[]".
    EXPECT_EQ(offered, size);
    // The file keeps its size although the record is 4,092 bytes shorter, and the load below shows
    // that the remainder does not disturb reading.
    EXPECT_EQ(QFileInfo(store.path(room)).size(), size);
    const std::optional<QJsonValue> kept = store.loadJson(room);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->toArray().first().toString().size(), 60 * 1024);
}
