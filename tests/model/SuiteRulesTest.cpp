/*
 * Exercises the suite helpers against a CAppDefList: which definitions may become components, how
 * members and stand-alone candidates are offered, how names map to component codes, name and
 * character checks for a new suite, drawing a free suite code from a RandomSource, and the licence
 * entries a new suite gets from its server group. Records go in through Add, which selects them by
 * default. Unselected definitions are left out by the rules tested here. Name and code lookups
 * ignore letter case, except when matching a suite's component slots to codes.
 */
#include "model/SuiteRules.h"

#include <gtest/gtest.h>

#include "app/CServerGroup.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

class SuiteRulesTest : public ::testing::Test {
protected:
    // The reference is taken before the record is moved into the list, and tests use it afterwards
    // to change the added record.
    CAppDef& Add(std::string_view name, std::string_view code, bool selected = true)
    {
        auto record = m_list.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        record->m_bSelected = selected ? 1 : 0;
        CAppDef& added = *record;
        EXPECT_EQ(m_list.Add(std::move(record)), 1);
        return added;
    }

    test::TestPlatform m_platform;
    CDateFormat m_dateFormat;
    CAppDefList m_list {m_platform.Get(), m_dateFormat};
};

TEST(SuiteRules, WhichDefinitionsMayBeComponents)
{
    struct Case {
        const char* what;
        int selected;
        const char* type;
        const char* mode;
        const char* code;
        bool offered;
    };
    // Offered only when selected, of type P, not in mode T (upper case only) and not coded PLD in
    // any letter case; a longer code such as PLD1 is allowed.
    const Case cases[] = {
        {"selected metered program", 1, "P", "", "EDITOR", true},
        {"passive program", 1, "P", "P", "EDITOR", true},
        {"mode R", 1, "P", "R", "EDITOR", true},
        {"mode letters compare exactly", 1, "P", "t", "EDITOR", true},
        {"not selected", 0, "P", "", "EDITOR", false},
        {"a suite", 1, "S", "", "SUITE12", false},
        {"LSAPI-enabled", 1, "P", "T", "EDITOR", false},
        {"the product's own code", 1, "P", "", "PLD", false},
        {"its code in lower case", 1, "P", "", "pld", false},
        {"its code in mixed case", 1, "P", "", "Pld", false},
        {"a longer code", 1, "P", "", "PLD1", true},
    };
    for (const Case& c : cases) {
        CAppDef definition;
        definition.m_bSelected = c.selected;
        definition.m_strType = c.type;
        definition.m_strMonitorMode = c.mode;
        definition.m_strCode = c.code;
        EXPECT_EQ(MayBeSuiteComponent(definition), c.offered) << c.what;
    }
}

TEST_F(SuiteRulesTest, OffersComponentsInCollectionOrderSplitByMembership)
{
    Add("Writer", "WRITER");
    Add("Calc", "CALC");
    Add("Hidden", "HIDDEN", false);
    Add("Draw", "DRAW");
    Add("Impress", "impress");
    Add("Base", "BASE");
    Add("Core", "pld");
    CAppDef suite;
    suite.m_strType = "S";
    suite.m_strName = "Office";
    // "IMPRESS" differs in case from the definition's code; BASE stands after an empty slot.
    suite.m_astrComponents = {"DRAW", "WRITER", "IMPRESS", "HIDDEN", "", "BASE"};

    // Members come in collection order, not slot order, so Writer comes before Draw. HIDDEN is
    // unselected and pld is the product's code, so neither is offered. IMPRESS misses by case, and
    // the empty slot ends membership, so Impress and Base stay stand-alone.
    const SuiteOffer existing = OfferSuiteComponents(m_list, suite, true);
    EXPECT_EQ(existing.inSuite, (std::vector<std::string> {"Writer", "Draw"}));
    EXPECT_EQ(existing.standAlone, (std::vector<std::string> {"Calc", "Impress", "Base"}));

    // A new suite has no members whatever its record holds.
    const SuiteOffer fresh = OfferSuiteComponents(m_list, suite, false);
    EXPECT_TRUE(fresh.inSuite.empty());
    EXPECT_EQ(fresh.standAlone, (std::vector<std::string> {"Writer", "Calc", "Draw", "Impress", "Base"}));

    // Only a suite record's component slots count.
    suite.m_strType = "P";
    EXPECT_TRUE(OfferSuiteComponents(m_list, suite, true).inSuite.empty());
}

TEST_F(SuiteRulesTest, ComponentCodesFollowTheNamesWithoutGaps)
{
    Add("Writer", "WRITER");
    Add("Calc", "CALC");
    Add("Draw", "DRAW");
    // Names match in any letter case; the unknown name Gone is skipped and the later codes close
    // up, so CALC sits in slot 2, not 3.
    const auto codes = SuiteComponentCodes(m_list, {"draw", "Gone", "Writer", "CALC"});
    EXPECT_EQ(codes[0], "DRAW");
    EXPECT_EQ(codes[1], "WRITER");
    EXPECT_EQ(codes[2], "CALC");
    for (size_t i = 3; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], "") << i;

    // 25 names for the slots; the last slot is still filled with CALC.
    std::vector<std::string> tooMany(25, "Calc");
    const auto full = SuiteComponentCodes(m_list, tooMany);
    EXPECT_EQ(full.back(), "CALC");
}

TEST_F(SuiteRulesTest, ASuiteRenamedToAComponentsNameIsNotTakenForIt)
{
    // Only non-suite definitions count, so the suite named Writer is passed over for the program
    // named writer.
    CAppDef& suite = Add("Writer", "SUITE5");
    suite.m_strType = "S";
    Add("Calc", "CALC");
    Add("writer", "WRITER");
    const auto codes = SuiteComponentCodes(m_list, {"Calc", "Writer"});
    EXPECT_EQ(codes[0], "CALC");
    EXPECT_EQ(codes[1], "WRITER");
}

TEST_F(SuiteRulesTest, ANewSuiteNameMustDifferFromEverySelectedDefinition)
{
    Add("Writer", "WRITER");
    Add("Hidden", "HIDDEN", false);
    // Names match in any letter case but not with a trailing blank, and unselected definitions are
    // not counted.
    EXPECT_TRUE(SuiteNameInUse(m_list, "Writer"));
    EXPECT_TRUE(SuiteNameInUse(m_list, "wRITER"));
    EXPECT_FALSE(SuiteNameInUse(m_list, "Writer "));
    EXPECT_FALSE(SuiteNameInUse(m_list, "Hidden"));
    EXPECT_FALSE(SuiteNameInUse(m_list, "Office"));
}

TEST(SuiteRules, FindsTheCharacterTheDefinitionsFileCannotCarry)
{
    struct Case {
        const char* name;
        std::string::size_type at;
    };
    // Gives the first ';' if there is one, otherwise the first ':', or npos when there is neither;
    // "a:b;c" gives 3 although its ':' comes first.
    const Case cases[] = {
        {"Office", std::string::npos}, {"", std::string::npos}, {";", 0},      {"Office;97", 6},
        {"Office:97", 6},              {"a:b;c", 3},            {"a:b:c", 1}, {"a;b;c", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForbiddenSuiteNameCharacter(c.name), c.at) << c.name;
}

TEST(SuiteRules, ACodeEndsInTheLastThreeDigitsOfTheNumber)
{
    struct Case {
        int number;
        const char* code;
    };
    // Numbers below 1000 are printed as they are; from 1000 up only the last three digits are
    // kept, zero-padded, so 1005 gives SUITE005 and 20000 gives SUITE000.
    const Case cases[] = {
        {0, "SUITE0"},       {7, "SUITE7"},       {42, "SUITE42"},     {100, "SUITE100"},
        {1005, "SUITE005"},  {12345, "SUITE345"}, {32767, "SUITE767"}, {20000, "SUITE000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuiteCodeFromNumber(c.number), c.code) << c.number;
}

TEST_F(SuiteRulesTest, ACodeIsDrawnAgainWhileASelectedDefinitionHasIt)
{
    // A second source with the same seed predicts the numbers DrawSuiteCode takes, one per
    // attempt, in turn.
    RandomSource expected;
    expected.Seed(4711);
    const std::string first = SuiteCodeFromNumber(expected.Next());
    const std::string second = SuiteCodeFromNumber(expected.Next());
    const std::string third = SuiteCodeFromNumber(expected.Next());
    ASSERT_NE(first, second);
    ASSERT_NE(second, third);

    RandomSource random;
    random.Seed(4711);
    EXPECT_EQ(DrawSuiteCode(m_list, random), first);

    // An unselected definition does not count; a selected one does in any letter case.
    Add("Old suite", first, false);
    // Reseeding replays the same draws, so each call starts again from first.
    random.Seed(4711);
    EXPECT_EQ(DrawSuiteCode(m_list, random), first);
    // This code differs from first only in letter case, yet it blocks first.
    Add("Office", "suite" + first.substr(5));
    random.Seed(4711);
    EXPECT_EQ(DrawSuiteCode(m_list, random), second);
    Add("Graphics", second);
    random.Seed(4711);
    EXPECT_EQ(DrawSuiteCode(m_list, random), third);
}

TEST_F(SuiteRulesTest, TheLastFreeCodeIsFoundAndAFullCollectionStillEnds)
{
    // Together these are every code SuiteCodeFromNumber can give for non-negative numbers: SUITE0
    // to SUITE99 unpadded and SUITE000 to SUITE999 padded, 1100 distinct codes, all of which
    // except SUITE7 get added and selected.
    std::vector<std::string> codes;
    for (int number = 0; number < 100; ++number)
        codes.push_back(SuiteCodeFromNumber(number));
    for (int number = 0; number < 1000; ++number)
        codes.push_back(Format("SUITE%03d", number));
    ASSERT_EQ(codes.size(), 1100u);
    for (const std::string& code : codes)
        if (code != "SUITE7")
            Add(code, code);
    RandomSource random;
    // With one code free, drawing finds it, from an unseeded source.
    EXPECT_EQ(DrawSuiteCode(m_list, random), "SUITE7");

    Add("SUITE7", "SUITE7");
    // Once every code is taken the call still returns a SUITE code instead of drawing forever;
    // which one is not pinned.
    const std::string code = DrawSuiteCode(m_list, random);
    EXPECT_TRUE(code.starts_with("SUITE")) << code;
}

TEST(SuiteRules, ANewSuiteGetsALicenceEntryPerServerOfTheGroup)
{
    CServerGroup group;
    group.m_strName = "North";
    group.m_astrServers = {"F:\\PLD", "\\\\NORTH\\SYS\\PLD"};
    CAppDef suite;
    // One licence entry per server of the group, in the group's order, each with count 0; with no
    // group both lists stay empty.
    AddSuiteLicenseEntries(suite, &group);
    EXPECT_EQ(suite.m_astrLicenseServers, group.m_astrServers);
    EXPECT_EQ(suite.m_anLicenseCounts, (std::vector<unsigned> {0, 0}));

    CAppDef alone;
    AddSuiteLicenseEntries(alone, nullptr);
    EXPECT_TRUE(alone.m_astrLicenseServers.empty());
    EXPECT_TRUE(alone.m_anLicenseCounts.empty());
}

} // namespace
} // namespace pld
