/*
 * Tests ProfileFile, a reader and writer of files of bracketed sections and key=value lines,
 * against files made in a temporary folder. Reads match names trimmed and case-insensitively, take
 * the first of duplicate keys and sections, and turn a value's leading number into an int. Writes
 * must change only their own line and keep line ends and comments. Batches hold writes until
 * commitBatch, and refused or failed writes leave the file as it was, with errorText naming the
 * path.
 */
#include "platform/ProfileFile.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ASSERT in a void helper returns only from the helper, so a failed open or short write is
// recorded while the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty bytes, so a missing file compares equal to an empty
// one.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct stat Stat(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

class ProfileFileTest : public TempDirTest {
protected:
    // A profile file at a fresh path holding `bytes`.
    QString Fixture(const QByteArray& bytes) {
        // The name is fixed and opening WriteOnly truncates, so each call in one test rewrites the
        // same file; the per-case loop of WritesChangeOnlyTheirOwnLine relies on this to start
        // each case from Mixed.
        const QString file = path(QStringLiteral("settings.cfg"));
        WriteFile(file, bytes);
        return file;
    }
};

// Covers blanks around names and values, quoted, half-quoted and single-quoted values, an empty
// value, duplicate keys, a line without '=', a key before any section, a second [options] whose
// keys must stay unseen, a commented key, and numbers at and just past the edges of int.
const QByteArray ReadCases = R"(; leading comment
orphan=before any section
[Options]
Name=plain
  Spaced Key  =   spaced value
Quoted=" keeps blanks "
HalfQuoted="open
Single='x'
Empty=
Dup=first
Dup=second
NoEquals
Num=42abc
Neg=-17
Plus=+5
QuotedNum="7"
Text=abc
Min=-2147483648
TooBig=2147483648
Huge=99999999999
Sign=-
[options]
Late=the second section of a name is ignored
[ Other Section ]
Key=other
; Hidden=a comment, not a key
)";

// Names are matched after trimming and case folding, so "  options " with " NAME\t" finds
// Name=plain; the default "default" marks each case the file must not answer.
TEST_F(ProfileFileTest, ReadsStrings) {
    const ProfileFile file(Fixture(ReadCases));
    const struct {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"Options", "Name", "plain"},
        {"OPTIONS", "name", "plain"},
        {"  options ", " NAME\t", "plain"},
        {"Options", "spaced key", "spaced value"},
        {"Options", "Quoted", " keeps blanks "},
        {"Options", "HalfQuoted", "\"open"},
        {"Options", "Single", "'x'"},
        {"Options", "Empty", ""},
        {"Options", "Dup", "first"},
        {"Options", "NoEquals", "default"},
        {"Options", "Late", "default"},
        {"Options", "Hidden", "default"},
        {"Options", "orphan", "default"},
        {"other section", "KEY", "other"},
        {"Missing", "Name", "default"},
        {"Options", "Missing", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(file.readString(c.section, c.key, "default"), c.expected);
    }
}

// The leading number counts: "42abc" gives 42, "+5" gives 5, the quoted "7" gives 7, and
// -2147483648 fits in int; 2147483648 and 99999999999 lie past INT_MAX and, like text, empty, a
// lone "-" or a missing key, give 99.
TEST_F(ProfileFileTest, ReadsLeadingNumberOrDefault) {
    const ProfileFile file(Fixture(ReadCases));
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"Num", 42},          {"Neg", -17}, {"Plus", 5},   {"QuotedNum", 7},
        {"Min", -2147483648}, {"Text", 99}, {"Empty", 99}, {"TooBig", 99},
        {"Huge", 99},         {"Sign", 99}, {"Name", 99},  {"Missing", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(file.readInt("options", c.key, 99), c.expected);
    }
}

// Only the first [B] counts, under its first spelling: keyNames of "b" gives z once and Y, not w
// from the later [b]; a section without keys reads like a missing one.
TEST_F(ProfileFileTest, ListsFirstSpellingOfEachNameInFileOrder) {
    const ProfileFile file(Fixture("[B]\nz=1\nY=2\nz=3\n[a]\n[b]\nw=4\n"));
    EXPECT_EQ(file.sectionNames(), QStringList({"B", "a"}));
    EXPECT_EQ(file.keyNames("b"), QStringList({"z", "Y"}));
    EXPECT_TRUE(file.keyNames("a").isEmpty());
    EXPECT_TRUE(file.keyNames("missing").isEmpty());
}

TEST_F(ProfileFileTest, MissingFileReadsDefaultsAndIsNotCreatedByReading) {
    const QString missing = path("missing.cfg");
    const ProfileFile file(missing);
    EXPECT_EQ(file.readString("Options", "Name", "dflt"), "dflt");
    EXPECT_EQ(file.readInt("Options", "Num", 7), 7);
    EXPECT_TRUE(file.sectionNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(ProfileFileTest, CreatesFileOnFirstWrite) {
    const QString created = path("new.vmr");
    ProfileFile file(created);
    ASSERT_TRUE(file.writeString("Velmar", "NumSessions", "2"));
    ASSERT_TRUE(file.writeInt("Session1", "TimeoutValue", -150));
    ASSERT_TRUE(file.writeString("Velmar", "Password", "secret"));
    EXPECT_EQ(file.errorText(), "");
    // Password lands inside [Velmar] right after NumSessions, and a new section is set off by a
    // blank line.
    EXPECT_EQ(ReadFile(created),
              "[Velmar]\nNumSessions=2\nPassword=secret\n\n[Session1]\nTimeoutValue=-150\n");
    // The writing object sees its own writes, as does a fresh one.
    EXPECT_EQ(file.readInt("session1", "timeoutvalue", 0), -150);
    EXPECT_EQ(ProfileFile(created).readString("VELMAR", "password"), "secret");
}

// One file with everything a writer could disturb: comments, blank lines, unknown keys, odd
// spacing, duplicates, text before the first section and a second section of the same name.
const QByteArray Mixed = "; made by hand\n"
                         "stray=1\n"
                         "\n"
                         "[First]\n"
                         "  KeepMe = as is  \n"
                         "Name = old\n"
                         "\n"
                         "[Options]\n"
                         "Alpha=1\n"
                         "alpha=duplicate\n"
                         "Beta=2\n"
                         "\n"
                         "; trailing comment of Options\n"
                         "[options]\n"
                         "Delta=4\n"
                         "[Last]\n"
                         "Gamma=3";

// Delta exists only in the later [options], so for the first [Options] it is new and goes after
// Beta=2, ahead of the blank line and comment. Mixed ends in "Gamma=3" without a line end, so a
// new section follows "\n\n": one ends that line, one is the blank separator.
TEST_F(ProfileFileTest, WritesChangeOnlyTheirOwnLine) {
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        QByteArray expected;
    } cases[] = {
        {"update keeps the key's spelling and spacing", "first", "NAME", "new",
         QByteArray(Mixed).replace("Name = old\n", "Name = new\n")},
        {"update hits the first of duplicate keys", "OPTIONS", "ALPHA", "9",
         QByteArray(Mixed).replace("Alpha=1\n", "Alpha=9\n")},
        {"new key goes after the section's last key line", "Options", "Epsilon", "5",
         QByteArray(Mixed).replace("Beta=2\n", "Beta=2\nEpsilon=5\n")},
        {"a key of a later duplicate section is new to the first", "Options", "Delta", "6",
         QByteArray(Mixed).replace("Beta=2\n", "Beta=2\nDelta=6\n")},
        {"new key in an empty section goes after its header", "Empty", "k", "v",
         QByteArray(Mixed) + "\n\n[Empty]\nk=v\n"},
        {"update of the last line keeps its missing line end", "Last", "Gamma", "33",
         QByteArray(Mixed).replace("Gamma=3", "Gamma=33")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Fixture(Mixed);
        ProfileFile profile(file);
        ASSERT_TRUE(profile.writeString(c.section, c.key, c.value));
        EXPECT_EQ(ReadFile(file), c.expected);
        // A fresh reader must find the written value, so the new line is the one lookups reach, as
        // with Delta=6 ahead of the later Delta=4.
        EXPECT_EQ(ProfileFile(file).readString(c.section, c.key), c.value);
    }
}

// A batch changes its lines in place: every kind of write, one after the other, must leave the
// same file and read back the same as the same writes made one at a time.
TEST_F(ProfileFileTest, BatchOfMixedWritesMatchesSingleWrites) {
    // The order matters: insertions move later lines down, and the writes after them must still
    // find First/Name, the first alpha and Gamma on their moved lines.
    const char* const writes[][3] = {
        {"Options", "Epsilon", "5"}, // inserted before other sections, which move down
        {"Last", "Zeta", "6"},       // appended at the very end
        {"First", "Name", "new"},    // updated in place, after the move
        {"Fresh", "k", "1"},         // a new section
        {"fresh", "K2", "2"},        // appended to it
        {"First", "Extra", "7"},     // inserted again
        {"Options", "alpha", "8"},   // the first of duplicates, after two moves
        {"Last", "Gamma", "33"},
    };
    const QString single = Fixture(Mixed);
    const QString batched = path(QStringLiteral("batched.cfg"));
    WriteFile(batched, Mixed);
    ProfileFile one(single);
    ProfileFile batch(batched);
    batch.beginBatch();
    for (const auto& [section, key, value] : writes) {
        ASSERT_TRUE(one.writeString(section, key, value));
        ASSERT_TRUE(batch.writeString(section, key, value));
        // After each write every key of the list is compared, including ones not written yet,
        // which must read "?" in both objects.
        for (const auto& [s, k, v] : writes)
            EXPECT_EQ(batch.readString(s, k, "?"), one.readString(s, k, "?")) << s << '/' << k;
    }
    EXPECT_EQ(batch.keyNames("OPTIONS"), one.keyNames("OPTIONS"));
    EXPECT_EQ(batch.sectionNames(), one.sectionNames());
    ASSERT_TRUE(batch.commitBatch());
    EXPECT_EQ(ReadFile(batched), ReadFile(single));
    EXPECT_EQ(ProfileFile(batched).readString("options", "delta", "?"), "?");
}

// Line ends copy the file's \r\n: "x=1" had none, so it gains \r\n before y=2, the new section
// gets a blank \r\n line, and the file ends in \r\n; x still reads "1" with no \r.
TEST_F(ProfileFileTest, NewLinesFollowTheFileAndEndItsLastLine) {
    const QString file = Fixture("[A]\r\nx=1");
    ProfileFile profile(file);
    ASSERT_TRUE(profile.writeString("A", "y", "2"));
    ASSERT_TRUE(profile.writeString("B", "z", "3"));
    EXPECT_EQ(ReadFile(file), "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    EXPECT_EQ(ProfileFile(file).readString("A", "x"), "1");
}

// Blanks at either edge, quotes, comment and bracket characters, non-ASCII text and a NUL must all
// survive a write and a read by a fresh object.
TEST_F(ProfileFileTest, ValuesReadBackAsWritten) {
    const QString file = path("values.cfg");
    const QString values[] = {
        "plain",
        "",
        "  leading",
        "trailing\t",
        "\"quoted\"",
        "\"",
        "\"\"",
        "a = b ; c # d",
        "[not a section]",
        "中文 and ünïcode",
        QString("nul%1inside").arg(QChar(0)),
    };
    ProfileFile writer(file);
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(writer.writeString("S", QString("k%1").arg(i), values[i])) << i;
    const ProfileFile reader(file);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reader.readString("S", QString("k%1").arg(i), "missing"), values[i]) << i;
    // Quotes only where reading would otherwise change the value.
    EXPECT_TRUE(ReadFile(file).contains("\nk0=plain\nk1=\nk2=\"  leading\"\n"));
}

// " s " and "K" match [S] and k, and "v" equals the trimmed value of "k = v", so nothing is
// written and the inode stays; the change to "w" replaces the file.
TEST_F(ProfileFileTest, UnchangedValueLeavesFileUntouched) {
    const QString file = Fixture("[S]\nk = v\n");
    // Replacing the file gives it a new inode.
    const ino_t before = Stat(file).st_ino;
    ProfileFile profile(file);
    EXPECT_TRUE(profile.writeString(" s ", "K", "v"));
    EXPECT_EQ(Stat(file).st_ino, before);
    EXPECT_TRUE(profile.writeString("S", "k", "w"));
    EXPECT_NE(Stat(file).st_ino, before);
}

// Refused are line breaks in a value or section, '=' in a key, a blank key, and keys that would
// read back as a header or comment; each sets errorText and a detail and changes neither file nor
// reads.
TEST_F(ProfileFileTest, RefusesNamesAndValuesTheFileCannotHold) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "k", "two\nlines"}, {"S", "k", "cr\ronly"}, {"S\n[X]", "k", "v"}, {"S", "a=b", "v"},
        {"S", "  ", "v"},         {"S", "[k]", "v"},      {"S", ";k", "v"},     {"S", "#k", "v"},
    };
    const QByteArray original = "[S]\nk=old\n";
    const QString file = Fixture(original);
    ProfileFile profile(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        EXPECT_FALSE(profile.writeString(c.section, c.key, c.value));
        EXPECT_EQ(profile.errorText(), "Unable to write to " + file);
        EXPECT_FALSE(profile.errorDetail().isEmpty());
    }
    EXPECT_EQ(ReadFile(file), original);
    EXPECT_EQ(profile.readString("S", "k"), "old");
    // A good write afterwards clears the error.
    EXPECT_TRUE(profile.writeString("S", "k", "new"));
    EXPECT_EQ(profile.errorText(), "");
}

// A path under a regular file, a path that is a folder, and a path under missing folders: each
// write fails, reads give the default, and what is in the way is untouched.
TEST_F(ProfileFileTest, UnwritablePlaceFailsWithItsPath) {
    // Root may write anywhere, so the unwritable places are ones no one can write.
    WriteFile(path("plain"), "not a folder");
    ASSERT_TRUE(QDir(dir()).mkdir("folder"));
    const QString places[] = {path("plain/settings.cfg"), path("folder"),
                              path("no/such/folder/settings.cfg")};
    for (const QString& place : places) {
        SCOPED_TRACE(place.toStdString());
        ProfileFile profile(place);
        EXPECT_FALSE(profile.writeString("Options", "sProtocol", "1"));
        EXPECT_EQ(profile.errorText(), "Unable to write to " + place);
        EXPECT_EQ(profile.readString("Options", "sProtocol", "none"), "none");
    }
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    EXPECT_EQ(ReadFile(path("plain")), "not a folder");
}

// With the folder at 0555 the file itself stays writable, so the write must fail because of the
// folder; the access check skips users who can still write there.
TEST_F(ProfileFileTest, ReadOnlyFolderFailsAndKeepsFile) {
    const QString file = Fixture("[S]\nk=old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(dir()).constData(), 0555), 0);
    if (::access(QFile::encodeName(dir()).constData(), W_OK) == 0) {
        ::chmod(QFile::encodeName(dir()).constData(), 0755);
        GTEST_SKIP() << "this user may write to read-only folders";
    }
    ProfileFile profile(file);
    EXPECT_FALSE(profile.writeString("S", "k", "new"));
    EXPECT_EQ(profile.errorText(), "Unable to write to " + file);
    ::chmod(QFile::encodeName(dir()).constData(), 0755);
    EXPECT_EQ(ReadFile(file), "[S]\nk=old\n");
}

// Five writes and a removal must leave no other entry in the folder, hidden ones included, keep
// mode 0600, and drop only the k line.
TEST_F(ProfileFileTest, ReplacesFileWithoutLeavingTemporariesOrChangingMode) {
    const QString file = Fixture("[S]\nk=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    ProfileFile profile(file);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(profile.writeInt("S", QString("k%1").arg(i), i));
    ASSERT_TRUE(profile.removeKey("S", "k"));
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList("settings.cfg"));
    EXPECT_EQ(Stat(file).st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(file), "[S]\nk0=0\nk1=1\nk2=2\nk3=3\nk4=4\n");
}

// Inside a batch reads see pending writes while the file stays unchanged, and a refused write
// fails alone without spoiling the batch; the commit writes both changes.
TEST_F(ProfileFileTest, BatchWritesTheFileOnceAtCommit) {
    const QString file = Fixture("; kept\n[S]\nk=1\n");
    ProfileFile profile(file);
    profile.beginBatch();
    ASSERT_TRUE(profile.writeString("S", "k", "2"));
    ASSERT_TRUE(profile.writeString("T", "new", "3"));
    EXPECT_FALSE(profile.writeString("S", "bad", "line\nbreak"));
    EXPECT_EQ(profile.readString("T", "new"), "3");
    EXPECT_EQ(ReadFile(file), "; kept\n[S]\nk=1\n");
    ASSERT_TRUE(profile.commitBatch());
    EXPECT_EQ(ReadFile(file), "; kept\n[S]\nk=2\n\n[T]\nnew=3\n");
    // After the commit every write goes straight to the file again.
    ASSERT_TRUE(profile.writeString("S", "k", "4"));
    EXPECT_EQ(ProfileFile(file).readString("S", "k"), "4");
}

// The path lies under a regular file, so commit fails; the pending value is dropped, reads fall
// back to "none", and the file in the way is untouched.
TEST_F(ProfileFileTest, FailedBatchCommitKeepsTheFileAndReadsIt) {
    WriteFile(path("plain"), "not a folder");
    ProfileFile profile(path("plain/settings.cfg"));
    profile.beginBatch();
    ASSERT_TRUE(profile.writeString("S", "k", "1"));
    EXPECT_FALSE(profile.commitBatch());
    EXPECT_EQ(profile.errorText(), "Unable to write to " + path("plain/settings.cfg"));
    EXPECT_EQ(profile.readString("S", "k", "none"), "none");
    EXPECT_EQ(ReadFile(path("plain")), "not a folder");
}

// The write must land in the target while the link stays a link, not replaced by a plain file.
TEST_F(ProfileFileTest, WritesThroughALinkToItsTarget) {
    const QString target = Fixture("[S]\nk=1\n");
    const QString link = path("link.cfg");
    ASSERT_TRUE(QFile::link(target, link));
    ProfileFile profile(link);
    ASSERT_TRUE(profile.writeString("S", "k", "2"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(target), "[S]\nk=2\n");
}

// Only the first Alpha line goes; removing a missing key, or a key of a missing section, succeeds
// and leaves the file as it was.
TEST_F(ProfileFileTest, RemoveKeyDropsOnlyItsLine) {
    const QString file = Fixture(Mixed);
    ProfileFile profile(file);
    ASSERT_TRUE(profile.removeKey("options", "ALPHA"));
    EXPECT_EQ(ReadFile(file), QByteArray(Mixed).replace("Alpha=1\n", ""));
    // The duplicate is now the first of its name.
    EXPECT_EQ(profile.readString("Options", "Alpha"), "duplicate");
    EXPECT_TRUE(profile.removeKey("Options", "Missing"));
    EXPECT_TRUE(profile.removeKey("Missing", "Alpha"));
    EXPECT_EQ(ReadFile(file), QByteArray(Mixed).replace("Alpha=1\n", ""));
}

// "[Options] trailing text" still opens Options, "[Unclosed" opens nothing, the key before any
// section is not in section "", and the \r of "sProtocol=2\r\n" is not in the value; the write
// swaps only "2" for "4".
TEST_F(ProfileFileTest, MalformedFileReadsWhatItCanAndKeepsTheRest) {
    const QByteArray malformed = "\xEF\xBB\xBFKey=before\n"
                                 "[Unclosed\n"
                                 "]]]\n"
                                 "=no name\n"
                                 "[Options] trailing text\n"
                                 "bad\xFF\xFE=\x80\x81\n"
                                 "sProtocol=2\r\n"
                                 "\t\x01\x02 junk line\n"
                                 "[]\n"
                                 "=\n";
    const QString file = Fixture(malformed);
    ProfileFile profile(file);
    EXPECT_EQ(profile.readInt("Options", "sProtocol", 0), 2);
    EXPECT_EQ(profile.readString("Unclosed", "Key", "dflt"), "dflt");
    EXPECT_EQ(profile.readString("", "Key", "dflt"), "dflt");
    ASSERT_TRUE(profile.writeString("Options", "sProtocol", "4"));
    EXPECT_EQ(ReadFile(file), QByteArray(malformed).replace("sProtocol=2", "sProtocol=4"));
}

// The fixed seed gives the same 64 KiB of random bytes on every run; the write adds the line end
// "sProtocol=1" lacked before LocalPort and changes nothing else.
TEST_F(ProfileFileTest, BinaryFileReadsDefaultsAndAWriteOnlyAddsItsKey) {
    std::mt19937 random(1234);
    QByteArray binary(64 * 1024, '\0');
    for (char& byte : binary)
        byte = char(random());
    binary += "\n[Options]\nsProtocol=1"; // a key at the end without a line end
    const QString file = Fixture(binary);
    ProfileFile profile(file);
    EXPECT_EQ(profile.readInt("Options", "Missing", -5), -5);
    EXPECT_EQ(profile.readInt("Options", "sProtocol", 0), 1);
    ASSERT_TRUE(profile.writeString("Options", "LocalPort", "8080"));
    EXPECT_EQ(ReadFile(file), binary + "\nLocalPort=8080\n");
}

// NumSessions=3 in the 100 MiB file is not read, both places give defaults and refuse writes, and
// the file keeps its size while the FIFO stays a FIFO.
TEST_F(ProfileFileTest, OversizedOrSpecialFileReadsDefaultsAndIsNeverOverwritten) {
    const QString big = path("big.vmr");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Velmar]\nNumSessions=3\n");
        ASSERT_TRUE(file.resize(100 * 1024 * 1024)); // sparse, so cheap
    }
    // A pipe would block a reader forever; a local one, so that a fault cannot hurt the system.
    const QString pipe = path("pipe.vmr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    for (const QString& place : {big, pipe}) {
        SCOPED_TRACE(place.toStdString());
        ProfileFile profile(place);
        EXPECT_EQ(profile.readInt("Velmar", "NumSessions", 0), 0);
        EXPECT_FALSE(profile.writeString("Velmar", "NumSessions", "1"));
        EXPECT_EQ(profile.errorText(), "Unable to write to " + place);
    }
    EXPECT_EQ(QFileInfo(big).size(), 100 * 1024 * 1024);
    EXPECT_TRUE(S_ISFIFO(Stat(pipe).st_mode));
}

} // namespace
