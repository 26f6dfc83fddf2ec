/*
 * Checks which characters a font is taken to support and which font a text ends up with. Fonts are
 * made in memory from a string of glyphs, where an empty string stands for a font that has
 * everything. The text check returns the font it was given, or the default font plus one warning
 * when a character is missing. The last test follows the default font from the built-in one to a
 * chosen one and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core_services/utility/FontUtility.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::Utility::FontUtility;

namespace CoreTests {
namespace {

class FontUtilityTest : public ::testing::Test {
protected:
    void SetUp() override { StartWithEmptyConfig(world_); }
    static Engine::Font* MakeFont(const std::string& characters) {
        auto* font = Engine::ScriptableObject::CreateInstance<Engine::Font>();
        font->SetName("Latin");
        font->characters = characters;
        return font;
    }
    Engine::TestWorld world_;
};

TEST_F(FontUtilityTest, AlwaysPresentCharactersAndTheGlyphSet) {
    Engine::Font* latin = MakeFont("abc \xC3\xA9\xE2\x82\xAC");  // a b c blank e-acute euro
    Engine::Font* everything = MakeFont("");
    struct Case {
        const Engine::Font* font;
        char32_t character;
        bool present;
    };
    // The glyph string is UTF-8 but the lookup takes code points. 0xC3 is the first byte of the
    // stored e-acute and must still be absent, which a search byte by byte would get wrong. Some
    // controls, the no-break space and U+2019 count as present without being listed, the tab and
    // U+00A0 even without a font.
    const Case cases[] = {
        {latin, U'a', true},     {latin, U' ', true},     {latin, 0xE9, true},     {latin, 0x20AC, true},
        {latin, U'd', false},    {latin, U'A', false},    {latin, 0xC3, false},    {latin, 0x4E2D, false},
        {latin, U'\t', true},    {latin, U'\n', true},    {latin, U'\r', true},    {latin, 0x7F, true},
        {latin, 0xA0, true},     {latin, 0x2019, true},   {latin, 0x2018, false},  {everything, 0x4E2D, true},
        {nullptr, U'\t', true},  {nullptr, 0xA0, true},   {nullptr, U'a', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontUtility::FontHasCharacter(c.font, c.character), c.present)
            << static_cast<unsigned>(c.character) << (c.font ? " in " + c.font->characters : " without a font");
}

TEST_F(FontUtilityTest, ValidateTextFallsBackToTheDefaultFontOnTheFirstMissingCharacter) {
    Engine::Font* latin = MakeFont("abc ");
    Engine::Font* fallback = MakeFont("");
    // Must come before the cases, or a failed check would return the built-in font instead.
    FontUtility::SetDefaultFont(fallback);
    struct Case {
        std::string text;
        Engine::Font* expected;
        const char* warning;  // null: none
    };
    // The literal after \x80 is split because b is a hex digit and would otherwise become part of
    // the escape. In the last row é, x and y are all missing, yet only é (C3 A9, code point 233)
    // is reported.
    const Case cases[] = {
        {"", latin, nullptr},
        {"abc cab\t\n\r\xC2\xA0\xE2\x80\x99", latin, nullptr},
        {"a\xF0\x9F\x98\x80" "b", latin, nullptr},  // beyond U+FFFF: not checked
        {"ab\xFF", latin, nullptr},                // malformed byte: not checked
        {"abd", fallback, "Unsupported character d (100) in text \"abd\""},
        {"a\xC3\xA9xy", fallback, "Unsupported character \xC3\xA9 (233) in text \"a\xC3\xA9xy\""},
    };
    for (const auto& c : cases) {
        // The warnings are counted per row, so those of the row before must go first.
        world_.log().Clear();
        EXPECT_EQ(FontUtility::ValidateText(latin, c.text), c.expected) << c.text;
        if (c.warning) {
            EXPECT_TRUE(world_.log().Contains(Engine::LogType::Warning, c.warning)) << c.text;
            EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 1u) << c.text;
        } else {
            EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 0u) << c.text;
        }
    }
}

TEST_F(FontUtilityTest, TheDefaultFontIsTheBuiltInOneUntilSetAndAgainOnceTheSetOneIsGone) {
    Engine::Font* builtIn = FontUtility::DefaultFont();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->name(), "Arial");
    EXPECT_EQ(FontUtility::DefaultFont(), builtIn);
    EXPECT_TRUE(FontUtility::FontHasCharacter(builtIn, 0x4E2D));

    Engine::Font* chosen = MakeFont("x");
    FontUtility::SetDefaultFont(chosen);
    EXPECT_EQ(FontUtility::DefaultFont(), chosen);
    // The utility still refers to the destroyed font at this point; it has to notice that and
    // return the built-in one, not a dead object.
    Engine::Object::DestroyImmediate(chosen);
    EXPECT_EQ(FontUtility::DefaultFont(), builtIn);
}

}  // namespace
}  // namespace CoreTests
