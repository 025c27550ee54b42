/*
 * Checks how run-time options are read from the RUNOPTS text and the command line, and how the
 * accepted ones are echoed. A table pairs both inputs with the expected validity, echo record and
 * settings, and a single parameterized test runs readOptions on each row. The settings are
 * compared whole against a changed copy of the defaults, so a row also notices a setting that
 * moved without being meant to. Separate tests cover the line-feed query, the building of the
 * command-line text, the printed echo and the growth of the echo record's storage.
 */
#include "run/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vexlo::run {

// Readable failure output for whole-settings comparisons.
void PrintTo(const RunOptions& o, std::ostream* out) {
  *out << "{echo=" << o.echo << " level=" << o.minimumPrintSeverity << " ignore=" << o.ignoreMode
       << " diagUnit=" << o.diagnosticUnit << " copy=" << (o.copyFile ? *o.copyFile : "<none>")
       << " fileName=" << o.fileNameSetting << " faultHandler=" << o.faultHandler
       << " keepAwakeOff=" << o.keepAwakeSuppressed << " lfAll=" << o.lineFeedOnlyAllUnits
       << " lfUnits=[";
  // Each number is followed by a blank, the last one too, so units 5 and 15 print as "5 15 ".
  for (long long unit : o.lineFeedOnlyUnits) *out << unit << ' ';
  *out << "] in=" << o.inputUnit << " out=" << o.outputUnit << " older=" << o.olderStyleReads
       << '}';
}

namespace {

using Change = std::function<void(RunOptions&)>;

// One table row, filled by position, so the order of the fields must match the rows.
struct OptionCase {
  // nullopt means the variable is not set, which is kept apart from an empty text. The first two
  // rows expect the same result from both.
  std::optional<std::string> runopts;
  std::string commandLine;  // as built from the arguments: a blank in front of each
  // False does not mean that nothing happened: " -Wl,Re,Z" is invalid, yet Re stays in force and
  // in the record.
  bool valid;
  // Accepted options in reading order, each with the comma or minus sign that introduced it and a
  // tab behind it. The option that fails is left out, so " -Wl,Op," leaves ",Op\t".
  std::string echoRecord;
  Change change;  // applied to the defaults gives the expected settings
};

// Fills the change field where the defaults must survive. An empty std::function would throw when
// the test calls it. It also serves options that select a default, such as lw and m0.
void noChange(RunOptions&) {}

// GoogleTest prints the parameter of a failed test through this operator. Only the inputs are
// shown, enough to find the row, and an unset RUNOPTS reads differently from an empty one.
std::ostream& operator<<(std::ostream& out, const OptionCase& c) {
  return out << "RUNOPTS=" << (c.runopts ? "\"" + *c.runopts + "\"" : "<unset>")
             << " command line=\"" << c.commandLine << "\"";
}

// Each row becomes a test of its own, named by its index, so a row inserted in the middle
// renumbers those after it. RUNOPTS is read before the command line, which is why "-Wl,le" there
// followed by " -Wl,li" ends with the severity of li.
const std::vector<OptionCase> optionCases = {
    // Nothing given.
    {std::nullopt, "", true, "", noChange},
    {"", "", true, "", noChange},
    {std::nullopt, " x y", true, "", noChange},

    // Each specified setting.
    {std::nullopt, " -Wl,Op", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {std::nullopt, " -Wl,li", true, ",li\t", [](RunOptions& o) { o.minimumPrintSeverity = diagnostics::kInfo; }},
    {std::nullopt, " -Wl,lw", true, ",lw\t", noChange},
    {std::nullopt, " -Wl,le", true, ",le\t", [](RunOptions& o) { o.minimumPrintSeverity = diagnostics::kError; }},
    {std::nullopt, " -Wl,ls", true, ",ls\t", [](RunOptions& o) { o.minimumPrintSeverity = diagnostics::kSerious; }},
    {std::nullopt, " -Wl,Re", true, ",Re\t", [](RunOptions& o) { o.ignoreMode = true; }},
    {std::nullopt, " -Wl,m6", true, ",m6\t", [](RunOptions& o) { o.diagnosticUnit = 6; }},
    {std::nullopt, " -Wl,Rm:FILE", true, ",Rm:FILE\t", [](RunOptions& o) { o.copyFile = "FILE"; }},
    {std::nullopt, " -Wl,E", true, ",E\t", [](RunOptions& o) { o.fileNameSetting = true; }},
    {std::nullopt, " -Wl,i", true, ",i\t", [](RunOptions& o) { o.faultHandler = false; }},
    {std::nullopt, " -Wl,Ra", true, ",Ra\t", [](RunOptions& o) { o.keepAwakeSuppressed = true; }},
    {std::nullopt, " -Wl,r7", true, ",r7\t", [](RunOptions& o) { o.inputUnit = 7; }},
    {std::nullopt, " -Wl,p8", true, ",p8\t", [](RunOptions& o) { o.outputUnit = 8; }},
    {std::nullopt, " -Wl,X7", true, ",X7\t", [](RunOptions& o) { o.olderStyleReads = true; }},
    {std::nullopt, " -Wl,X7,X9", true, ",X7\t,X9\t", noChange},

    // Line-feed-only record ends: b alone for all units, unit numbers add up.
    {std::nullopt, " -Wl,b", true, ",b\t", [](RunOptions& o) { o.lineFeedOnlyAllUnits = true; }},
    {std::nullopt, " -Wl,b15", true, ",b15\t", [](RunOptions& o) { o.lineFeedOnlyUnits = {15}; }},
    {std::nullopt, " -Wl,b6", true, ",b6\t", [](RunOptions& o) { o.lineFeedOnlyUnits = {6}; }},
    {std::nullopt, " -Wl,b5,b15", true, ",b5\t,b15\t", [](RunOptions& o) { o.lineFeedOnlyUnits = {5, 15}; }},
    {"-Wl,b5", " -Wl,b15", true, ",b5\t,b15\t", [](RunOptions& o) { o.lineFeedOnlyUnits = {5, 15}; }},
    {std::nullopt, " -Wl,b0", true, ",b0\t", [](RunOptions& o) { o.lineFeedOnlyUnits = {0}; }},
    {std::nullopt, " -Wl,b15,b", true, ",b15\t,b\t",
     [](RunOptions& o) {
       // The two forms of b fill separate fields: a later b alone sets the flag for all units but
       // does not clear the 15 collected before it.
       o.lineFeedOnlyUnits = {15};
       o.lineFeedOnlyAllUnits = true;
     }},

    // Letters that are only checked and echoed, one of each value form.
    {std::nullopt, " -Wl,M,Q,a,k,n,q,u,x", true, ",M\t,Q\t,a\t,k\t,n\t,q\t,u\t,x\t", noChange},
    {std::nullopt, " -Wl,BL,Bs,Lb,Lu,Oi,Ri,Ry", true, ",BL\t,Bs\t,Lb\t,Lu\t,Oi\t,Ri\t,Ry\t", noChange},
    {std::nullopt, " -Wl,C,C3,T,T0", true, ",C\t,C3\t,T\t,T0\t", noChange},
    {std::nullopt, " -Wl,Ff,Fs", true, ",Ff\t,Fs\t", noChange},
    {std::nullopt, " -Wl,e0,d1,t9999,d32767", true, ",e0\t,d1\t,t9999\t,d32767\t", noChange},
    {std::nullopt, " -Wl,e00032767", true, ",e00032767\t", noChange},

    // Bad letters and values.
    {std::nullopt, " -Wl,e", false, "", noChange},
    {std::nullopt, " -Wl,d0", false, "", noChange},
    {std::nullopt, " -Wl,d", false, "", noChange},
    {std::nullopt, " -Wl,e32768", false, "", noChange},
    {std::nullopt, " -Wl,e000032768", false, "", noChange},
    {std::nullopt, " -Wl,e100000", false, "", noChange},
    {std::nullopt, " -Wl,t10000", false, "", noChange},
    {std::nullopt, " -Wl,t0", false, "", noChange},
    {std::nullopt, " -Wl,f0", false, "", noChange},
    {std::nullopt, " -Wl,lq", false, "", noChange},
    {std::nullopt, " -Wl,l", false, "", noChange},
    {std::nullopt, " -Wl,lss", false, "", noChange},
    {std::nullopt, " -Wl,X8", false, "", noChange},
    {std::nullopt, " -Wl,X", false, "", noChange},
    {std::nullopt, " -Wl,Fx", false, "", noChange},
    {std::nullopt, " -Wl,Rmx", false, "", noChange},
    {std::nullopt, " -Wl,Rm", false, "", noChange},
    {std::nullopt, " -Wl,Rm:", false, "", noChange},
    {std::nullopt, " -Wl,Z", false, "", noChange},
    {std::nullopt, " -Wl,m", false, "", noChange},
    {std::nullopt, " -Wl,mx", false, "", noChange},
    {std::nullopt, " -Wl,r", false, "", noChange},
    {std::nullopt, " -Wl,p-1", false, "", noChange},
    {std::nullopt, " -Wl,Opx", false, "", noChange},
    {std::nullopt, " -Wl,bx", false, "", noChange},
    {std::nullopt, " -Wl,Cx", false, "", noChange},
    // Case matters.
    {std::nullopt, " -Wl,op", false, "", noChange},
    {std::nullopt, " -Wl,re", false, "", noChange},
    {std::nullopt, " -Wl,OP", false, "", noChange},

    // Group letters: the second letter comes from the group's table.
    {std::nullopt, " -Wl,B", false, "", noChange},
    {std::nullopt, " -Wl,R", false, "", noChange},
    {std::nullopt, " -Wl,Op,L", false, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {std::nullopt, " -Wl,Bx", false, "", noChange},
    {std::nullopt, " -Wl,B,Op", false, "", noChange},
    {std::nullopt, " -Wl,Rb", false, "", noChange},

    // Unit numbers: at most ten digits after leading zeros, up to 2147483647.
    {std::nullopt, " -Wl,m2147483647", true, ",m2147483647\t", [](RunOptions& o) { o.diagnosticUnit = 2147483647; }},
    {std::nullopt, " -Wl,m2147483648", false, "", noChange},
    {std::nullopt, " -Wl,m9999999999", false, "", noChange},
    {std::nullopt, " -Wl,m00000000002147483647", true, ",m00000000002147483647\t",
     [](RunOptions& o) { o.diagnosticUnit = 2147483647; }},
    {std::nullopt, " -Wl,m12345678901", false, "", noChange},
    {std::nullopt, " -Wl,m0", true, ",m0\t", noChange},
    {std::nullopt, " -Wl,f2147483647,f1", true, ",f2147483647\t,f1\t", noChange},
    {std::nullopt, " -Wl,f2147483648", false, "", noChange},
    {std::nullopt, " -Wl,b2147483648", false, "", noChange},

    // Sizes: every digit counts, leading zeros included.
    {std::nullopt, " -Wl,g2097151,j1", true, ",g2097151\t,j1\t", noChange},
    {std::nullopt, " -Wl,g0000001", true, ",g0000001\t", noChange},
    {std::nullopt, " -Wl,g00000001", false, "", noChange},
    {std::nullopt, " -Wl,j02097151", false, "", noChange},
    {std::nullopt, " -Wl,g2097152", false, "", noChange},
    {std::nullopt, " -Wl,j9999999", false, "", noChange},
    {std::nullopt, " -Wl,j0", false, "", noChange},
    {std::nullopt, " -Wl,j0000000", false, "", noChange},
    {std::nullopt, " -Wl,g", false, "", noChange},

    // Lists: commas, the skipped minus sign, the ends of a list.
    {std::nullopt, " -Wl,Op,ls", true, ",Op\t,ls\t",
     [](RunOptions& o) {
       // The comma that ends Op also introduces ls, so it shows up in the record as the first
       // character of ",ls\t".
       o.echo = true;
       o.minimumPrintSeverity = diagnostics::kSerious;
     }},
    {std::nullopt, " -Wl,-e10", true, "-e10\t", noChange},
    {std::nullopt, " -Wl,e10", true, ",e10\t", noChange},
    {std::nullopt, " -Wl,-Op,-ls", true, "-Op\t-ls\t",
     [](RunOptions& o) {
       // A minus sign after the comma takes the comma's place in the record, giving "-Op\t" and
       // not ",-Op\t". The settings are the same as without it.
       o.echo = true;
       o.minimumPrintSeverity = diagnostics::kSerious;
     }},
    {std::nullopt, " -Wl,--e10", false, "", noChange},
    {std::nullopt, " -Wl,-", false, "", noChange},
    {std::nullopt, " -Wlx", false, "", noChange},
    {std::nullopt, " -Wl,e10x", false, "", noChange},
    {std::nullopt, " -Wl,", false, "", noChange},
    {std::nullopt, " -Wl,,Op", false, "", noChange},
    {std::nullopt, " -Wl,Op,", false, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {std::nullopt, " -Wl", true, "", noChange},
    {std::nullopt, " -Wl,Op\t-Wl,ls", false, "", noChange},  // a tab ends no value
    {std::nullopt, " -Wl,Rm:a.txt,Op", true, ",Rm:a.txt\t,Op\t",
     [](RunOptions& o) {
       // The file name runs up to the comma, so the dot belongs to it and Op is read as the next
       // option.
       o.copyFile = "a.txt";
       o.echo = true;
     }},
    {std::nullopt, " -Wl,Rm:dir/sub", true, ",Rm:dir\t", [](RunOptions& o) { o.copyFile = "dir"; }},
    {std::nullopt, " -Wl,Rm:a -Wl,Rm:b", true, ",Rm:a\t,Rm:b\t", [](RunOptions& o) { o.copyFile = "b"; }},

    // Where lists begin: a blank before "-Wl" on the command line, "/Wl"
    // anywhere; in RUNOPTS either one anywhere.
    {std::nullopt, " x-Wl,Op", true, "", noChange},
    {std::nullopt, " x/Wl,Op", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {std::nullopt, " /Wl,Op", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {"x-Wl,Op", "", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {"/Wl,Op", "", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},

    // The '/' or blank that ends a list may begin the next one only on the
    // command line.
    {std::nullopt, " -Wl,ls/Wl,Op", true, ",ls\t,Op\t",
     [](RunOptions& o) {
       // On the command line the '/' that ends ls is looked at again as the start of "/Wl,Op". The
       // same text in RUNOPTS, in the next row, loses that '/' and so never reaches Op.
       o.minimumPrintSeverity = diagnostics::kSerious;
       o.echo = true;
     }},
    {"-Wl,ls/Wl,Op", "", true, ",ls\t", [](RunOptions& o) { o.minimumPrintSeverity = diagnostics::kSerious; }},
    {std::nullopt, " -Wl,ls -Wl,Op", true, ",ls\t,Op\t",
     [](RunOptions& o) {
       // The blank that ends ls is the same blank that "-Wl" needs before it on the command line,
       // so it has to serve twice.
       o.minimumPrintSeverity = diagnostics::kSerious;
       o.echo = true;
     }},
    {"-Wl,ls -Wl,Op", "", true, ",ls\t,Op\t",
     [](RunOptions& o) {
       // In RUNOPTS the blank is used up by the first list, but "-Wl" needs no blank there, so the
       // second list is still found.
       o.minimumPrintSeverity = diagnostics::kSerious;
       o.echo = true;
     }},
    {"-Wl,ls//Wl,Op", "", true, ",ls\t,Op\t",
     [](RunOptions& o) {
       // The first '/' ends the list and is used up; the second is left to begin "/Wl,Op".
       o.minimumPrintSeverity = diagnostics::kSerious;
       o.echo = true;
     }},
    {std::nullopt, " -Wl -Wl,Op", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},

    // l takes only i, w, e and s, so these stop at "la".
    {std::nullopt, " -Wl,la/Wl,Op", false, "", noChange},
    {std::nullopt, " -Wl,la -Wl,Op", false, "", noChange},

    // Failures: the source stops; options before keep their effect; the
    // last option or list examined decides the flag.
    {std::nullopt, " -Wl,Re,Z", false, ",Re\t", [](RunOptions& o) { o.ignoreMode = true; }},
    {"-Wl,Z", " -Wl,Op", true, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {"-Wl,Z", "", false, "", noChange},
    {"-Wl,Z", " x-Wl,Op", false, "", noChange},
    {"-Wl,Op", " -Wl,Z", false, ",Op\t", [](RunOptions& o) { o.echo = true; }},
    {"-Wl,i,Z,E", " -Wl,Ra", true, ",i\t,Ra\t",
     [](RunOptions& o) {
       // Z stops RUNOPTS, so E after it has no effect and fileNameSetting keeps its default. The
       // command line is still read, and its good Ra turns the flag back to valid.
       o.faultHandler = false;
       o.keepAwakeSuppressed = true;
     }},
    {"-Wl,Z -Wl,Op", "", false, "", noChange},
    {std::nullopt, " -Wl,Z -Wl,Op", false, "", noChange},
    {std::nullopt, " -Wl,Z/Wl,Op", false, "", noChange},
    {"-Wl,Op -Wl,Z", " -Wl,ls", true, ",Op\t,ls\t",
     [](RunOptions& o) {
       // Op comes from a complete list before the bad one and stays in force. The flag is true
       // because ls on the command line was examined last.
       o.echo = true;
       o.minimumPrintSeverity = diagnostics::kSerious;
     }},

    // Later options win.
    {std::nullopt, " -Wl,ls,lw", true, ",ls\t,lw\t", noChange},
    {"-Wl,le", " -Wl,li", true, ",le\t,li\t", [](RunOptions& o) { o.minimumPrintSeverity = diagnostics::kInfo; }},
    {std::nullopt, " -Wl,m6,m7", true, ",m6\t,m7\t", [](RunOptions& o) { o.diagnosticUnit = 7; }},
};

// Holds no state of its own; it only ties the table's row type to the test below.
class OptionTextTest : public testing::TestWithParam<OptionCase> {};

// The settings are compared for invalid rows too, since options ahead of a failure must keep their
// effect. A mismatch is printed through PrintTo.
TEST_P(OptionTextTest, GivesValiditySettingsAndEcho) {
  const OptionCase& c = GetParam();
  std::optional<std::string_view> runopts;
  // Assigned only when set, so that an unset variable reaches readOptions as nullopt and not as an
  // empty text. The view points into the row, which outlives the call.
  if (c.runopts) runopts = *c.runopts;
  OptionReading reading = readOptions(runopts, c.commandLine);

  // Starts from the same defaults that a reading without options must give, then applies the row's
  // difference.
  RunOptions expected;
  c.change(expected);
  EXPECT_EQ(reading.valid, c.valid);
  EXPECT_EQ(reading.echoRecord, c.echoRecord);
  EXPECT_EQ(reading.options, expected);
}

// Must stay below the table, which it takes its rows from.
INSTANTIATE_TEST_SUITE_P(Table, OptionTextTest, testing::ValuesIn(optionCases));

// Asks through lineFeedOnlyFor, where the table looks at the two fields: the flag answers for
// units that were never named, while a list answers only for its members, so 6 is refused when 5
// and 15 are given.
TEST(LineFeedOnly, AppliesToAllUnitsOrToTheUnitsGiven) {
  RunOptions all = readOptions(std::nullopt, " -Wl,b").options;
  EXPECT_TRUE(all.lineFeedOnlyFor(15));
  EXPECT_TRUE(all.lineFeedOnlyFor(6));

  RunOptions some = readOptions(std::nullopt, " -Wl,b5,b15").options;
  EXPECT_TRUE(some.lineFeedOnlyFor(15));
  EXPECT_TRUE(some.lineFeedOnlyFor(5));
  EXPECT_FALSE(some.lineFeedOnlyFor(6));
}

TEST(CommandLineText, SkipsTheProgramNameAndPutsABlankBeforeEachArgument) {
  const char* none[] = {"vexlo"};
  EXPECT_EQ(commandLineText(1, none), "");
  // A count of 0 is legal for a C++ program and means that there is not even a program name to
  // skip.
  EXPECT_EQ(commandLineText(0, none), "");

  const char* two[] = {"/usr/bin/vexlo", "-Wl,Op", "x/Wl,ls"};
  // The added blank is what lets "-Wl,Op" begin a list on the command line. The text inside an
  // argument is passed on unchanged.
  EXPECT_EQ(commandLineText(3, two), " -Wl,Op x/Wl,ls");

  // A program name holding blanks is skipped whole; no word of the text is
  // skipped again by the scanner.
  const char* spaced[] = {"my dir/-Wl,Z", "-Wl,Op"};
  OptionReading reading = readOptions(std::nullopt, commandLineText(2, spaced));
  EXPECT_TRUE(reading.valid);
  // The text is just " -Wl,Op". If the scanner dropped a first word by itself, the option would be
  // lost and echo would stay false.
  EXPECT_TRUE(reading.options.echo);
  EXPECT_EQ(reading.echoRecord, ",Op\t");
}

TEST(EchoText, ShowsTheRecordWithoutItsLastTabWhenEchoIsOn) {
  EXPECT_EQ(echoText(readOptions(std::nullopt, " -Wl,Op")), "specified run-time options\n,Op\n");
  EXPECT_EQ(echoText(readOptions(std::nullopt, " -Wl,Op,ls")),
            "specified run-time options\n,Op\t,ls\n");
  // The record covers both sources, so "-ls" from RUNOPTS is shown although Op only comes later,
  // on the command line.
  EXPECT_EQ(echoText(readOptions("-Wl,-ls", " -Wl,Op")), "specified run-time options\n-ls\t,Op\n");
  // The option is recorded here as well, but without Op there is no output, not even the heading.
  EXPECT_EQ(echoText(readOptions(std::nullopt, " -Wl,ls")), "");
  EXPECT_EQ(echoText(readOptions(std::nullopt, "")), "");
}

// Gives an empty text when times is 0 or negative.
std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Every ",Op" read adds four bytes to the record, its three characters and a tab, so 257 of them
// need 1028 bytes and with that a second step of 1024.
TEST(EchoRecord, GrowsInStepsOf1024Bytes) {
  struct Growth {
    std::string commandLine;
    std::size_t recordSize;
    // The smallest multiple of 1024 that holds the record, and 1024 even for an empty one.
    std::size_t capacity;
  };
  // With ",Rm:" in front and the tab behind, the entry takes 4 + 3100 + 1 = 3105 bytes, just over
  // three steps (3072), so four are needed.
  const std::string longName(3100, 'n');
  const std::vector<Growth> growths = {
      {"", 0, 1024},
      {" -Wl" + repeated(",Op", 256), 1024, 1024},  // 256 entries of four bytes fill it exactly
      {" -Wl" + repeated(",Op", 257), 1028, 2048},
      {" -Wl" + repeated(",Op", 400), 1600, 2048},
      {" -Wl" + repeated(",Op", 513), 2052, 3072},
      {" -Wl,Rm:" + longName, 3105, 4096},  // one entry may need several steps
  };
  for (const Growth& g : growths) {
    // Cut short because the longest command line has more than 3000 characters.
    SCOPED_TRACE(g.commandLine.substr(0, 40));
    OptionReading reading = readOptions(std::nullopt, g.commandLine);
    EXPECT_TRUE(reading.valid);
    EXPECT_EQ(reading.echoRecord.size(), g.recordSize);
    EXPECT_EQ(reading.echoCapacity, g.capacity);
    // The string may reserve more than it was asked for, so its own capacity is only checked from
    // below, while echoCapacity must match exactly.
    EXPECT_GE(reading.echoRecord.capacity(), g.capacity);
  }
}

// The 300 entries take 10 * 4 + 90 * 5 + 200 * 6 = 1690 bytes, so the record outgrows its first
// 1024 bytes on the way and what was already written must survive that.
TEST(EchoRecord, KeepsEveryEntryInOrderPastTheFirstStep) {
  std::string commandLine = " -Wl";
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    std::string entry = ",m" + std::to_string(i);
    commandLine += entry;
    expected += entry + '\t';
  }
  OptionReading reading = readOptions(std::nullopt, commandLine);
  EXPECT_TRUE(reading.valid);
  EXPECT_EQ(reading.echoRecord, expected);
  // Every m overwrites the unit set by the one before, so the last number, 299, remains.
  EXPECT_EQ(reading.options.diagnosticUnit, 299);
  EXPECT_EQ(echoText(reading), "");

  // Reads the whole line again with Op at the very end, which must still show all the entries
  // before it.
  OptionReading echoed = readOptions(std::nullopt, commandLine + ",Op");
  expected += ",Op\t";
  // The last tab is cut from the expected text, as echoText puts the line end in its place.
  EXPECT_EQ(echoText(echoed),
            "specified run-time options\n" + expected.substr(0, expected.size() - 1) + "\n");
}

}  // namespace
}  // namespace vexlo::run
