// Text layout with DejaVu Sans 20 (fonts-dejavu-core; Chinese from fonts-wqy-microhei through the
// fallback): widths, wrapping, UTF-16 indices, the nine alignments, best fit, truncation and markup
// shown as typed. The pixel figures are those of the installed font packages.
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "tests/engine/ui/UiFixture.h"

namespace uitest {
namespace {

using engine::TextAnchor;
using engine::TextGenerationSettings;
using engine::TextGenerator;

class TextLayout : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        font_ = engine::Font::Create("DejaVu Sans", 20);
    }
    TextGenerationSettings Settings(Vector2 extents, TextAnchor anchor = TextAnchor::UpperLeft) const {
        TextGenerationSettings settings;
        settings.font = font_;
        settings.fontSize = 20;
        settings.generationExtents = extents;
        settings.textAnchor = anchor;
        return settings;
    }
    static std::vector<int32_t> LineStarts(const TextGenerator& generator) {
        std::vector<int32_t> starts;
        for (const engine::UILineInfo& line : generator.get_lines()) {
            starts.push_back(line.startCharIdx);
        }
        return starts;
    }
    Ref<engine::Font> font_;
};

TEST_F(TextLayout, PreferredWidthsAndWrapping) {
    TextGenerator generator;
    EXPECT_EQ(generator.GetPreferredWidth("A", Settings(Vector2::zero)), 14.0f);
    EXPECT_EQ(generator.GetPreferredWidth("AA", Settings(Vector2::zero)), 28.0f);
    struct Case {
        const char* text;
        float width;
        std::vector<int32_t> lineStarts;
    };
    const Case cases[] = {
        {"aaa bbb", 100.0f, {0}},
        {"aaa bbb", 60.0f, {0, 4}},       // the space stays at the end of the first line
        {"aaa  bbb ccc", 90.0f, {0, 9}},  // breaks at the last space that fits
        {"aaaaaaaa", 40.0f, {0, 3, 6}},   // a word longer than the line breaks inside it
        {"a\nb", 100.0f, {0, 2}},
        {"中文字符", 50.0f, {0, 2}},  // between Chinese characters
        {"ab中文", 50.0f, {0, 3}},    // before a Chinese character after Latin letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(generator.Populate(c.text, Settings(Vector2(c.width, 200.0f))));
        EXPECT_EQ(LineStarts(generator), c.lineStarts);
    }
    // Without wrapping one line runs past the rectangle.
    TextGenerationSettings overflow = Settings(Vector2(40.0f, 200.0f));
    overflow.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    generator.Populate("aaaaaaaa", overflow);
    EXPECT_EQ(generator.get_lineCount(), 1);
}

TEST_F(TextLayout, IndicesCountUtf16UnitsOverChineseAndNonBmpCharacters) {
    TextGenerator generator;
    ASSERT_TRUE(
        generator.Populate("a中\xF0\x9F\x98\x80"
                           "b",
                           Settings(Vector2(200.0f, 50.0f))));
    const std::vector<engine::UICharInfo>& chars = generator.get_characters();
    ASSERT_EQ(generator.get_characterCount(), 5);
    EXPECT_EQ(chars[0].charWidth, 12.0f);
    EXPECT_EQ(chars[1].charWidth, 20.0f);
    EXPECT_EQ(chars[1].cursorPos.x, chars[0].cursorPos.x + 12.0f);
    // The pair's second unit advances nothing; the next character starts after the pair.
    EXPECT_GT(chars[2].charWidth, 0.0f);
    EXPECT_EQ(chars[3].charWidth, 0.0f);
    EXPECT_EQ(chars[4].cursorPos.x, chars[2].cursorPos.x + chars[2].charWidth);
    EXPECT_EQ(generator.get_vertexCount(), 16);
    // Invalid bytes are one U+FFFD each, drawn like any character.
    ASSERT_TRUE(
        generator.Populate("a\xFF"
                           "b",
                           Settings(Vector2(200.0f, 50.0f))));
    EXPECT_EQ(generator.get_characterCount(), 3);
    EXPECT_EQ(generator.get_vertexCount(), 12);
}

TEST_F(TextLayout, TheNineAlignmentsPlaceTheTextInItsRectangle) {
    // "A" advances 14 pixels and its line is 24 high, in a 100 x 50 rectangle around its centre.
    struct Case {
        TextAnchor anchor;
        float x;
        float top;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, -50, 25},   {TextAnchor::UpperCenter, -7, 25},
        {TextAnchor::UpperRight, 36, 25},   {TextAnchor::MiddleLeft, -50, 12},
        {TextAnchor::MiddleCenter, -7, 12}, {TextAnchor::MiddleRight, 36, 12},
        {TextAnchor::LowerLeft, -50, -1},   {TextAnchor::LowerCenter, -7, -1},
        {TextAnchor::LowerRight, 36, -1},
    };
    TextGenerator generator;
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.anchor));
        ASSERT_TRUE(generator.Populate("A", Settings(Vector2(100.0f, 50.0f), c.anchor)));
        EXPECT_EQ(generator.get_characters()[0].cursorPos.x, c.x);
        EXPECT_EQ(generator.get_lines()[0].topY, c.top);
        EXPECT_EQ(generator.get_lines()[0].height, 24);
        // The glyph's quad lies inside its line.
        for (const engine::UIVertex& vertex : generator.get_verts()) {
            EXPECT_LE(vertex.position.y, c.top);
            EXPECT_GE(vertex.position.y, c.top - 24.0f);
            EXPECT_GE(vertex.position.x, c.x);
            EXPECT_LE(vertex.position.x, c.x + 14.0f);
        }
    }
}

TEST_F(TextLayout, BestFitPicksTheLargestSizeThatFitsAndTruncationDropsLines) {
    TextGenerator generator;
    TextGenerationSettings settings = Settings(Vector2(100.0f, 30.0f));
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    ASSERT_TRUE(generator.Populate("Hello", settings));
    EXPECT_EQ(generator.get_fontSizeUsedForBestFit(), 25);
    // One size larger does not fit: truncation leaves no line.
    settings.resizeTextForBestFit = false;
    settings.fontSize = 26;
    generator.Populate("Hello", settings);
    EXPECT_EQ(generator.get_lineCount(), 0);
    EXPECT_EQ(generator.get_vertexCount(), 0);
    // Nothing fits: the minimum.
    settings.resizeTextForBestFit = true;
    settings.generationExtents = Vector2(100.0f, 5.0f);
    generator.Populate("Hello", settings);
    EXPECT_EQ(generator.get_fontSizeUsedForBestFit(), 10);

    // Three lines in a rectangle for two: the third is dropped, unless vertical overflow is on.
    TextGenerationSettings lines = Settings(Vector2(100.0f, 50.0f));
    generator.Populate("a\nb\nc", lines);
    EXPECT_EQ(generator.get_lineCount(), 2);
    EXPECT_EQ(generator.get_vertexCount(), 8);
    lines.verticalOverflow = engine::VerticalWrapMode::Overflow;
    generator.Populate("a\nb\nc", lines);
    EXPECT_EQ(generator.get_lineCount(), 3);
    EXPECT_EQ(generator.get_vertexCount(), 12);
}

TEST_F(TextLayout, MarkupShowsAsTyped) {
    TextGenerator generator;
    const TextGenerationSettings settings = Settings(Vector2(400.0f, 50.0f));
    ASSERT_TRUE(generator.Populate("<b>x</b>", settings));
    EXPECT_EQ(generator.get_characterCount(), 8);
    EXPECT_EQ(generator.get_vertexCount(), 32);
    EXPECT_EQ(generator.GetPreferredWidth("<b>x</b>", settings),
              generator.GetPreferredWidth("<b>", settings) + generator.GetPreferredWidth("x", settings) +
                  generator.GetPreferredWidth("</b>", settings));
}

TEST_F(TextLayout, TextFollowsItsRectangleAndCanvasScale) {
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    canvas->set_scaleFactor(2.0f);
    const Ref<RectTransform> rect =
        MakeRect("Label", canvas->get_transform(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                 Vector2(0.5f, 0.5f), Vector2::zero, Vector2(50.0f, 25.0f));
    const Ref<engine::Text> text = rect->get_gameObject()->AddComponent<engine::Text>();
    text->set_font(font_);
    text->set_fontSize(10);
    text->set_text("AA");
    // Drawn at 20 pixels, measured in canvas units.
    EXPECT_EQ(text->get_preferredWidth(), 14.0f);
    EXPECT_EQ(text->get_cachedTextGenerator().get_characters()[1].cursorPos.x, -25.0f + 7.0f);
    text->set_text("AA AA");
    EXPECT_EQ(text->get_cachedTextGenerator().get_lineCount(), 1);
    rect->set_sizeDelta(Vector2(20.0f, 25.0f));
    EXPECT_EQ(text->get_cachedTextGenerator().get_lineCount(), 2);
    EXPECT_EQ(text->get_preferredHeight(), 2.0f * 12.0f);
    // The glyph texture is sampled as the font material's main texture says.
    EXPECT_EQ(text->get_mainTexture()->get_filterMode(), engine::FilterMode::Bilinear);
    font_->get_material()->get_mainTexture()->set_filterMode(engine::FilterMode::Point);
    EXPECT_EQ(text->get_mainTexture()->get_filterMode(), engine::FilterMode::Point);
}

TEST_F(TextLayout, GlyphsDrawWhereTheLayoutPutsThem) {
    const Ref<GameObject> eye = GameObject::Create("Camera");
    const Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
    camera->set_clearFlags(engine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(Color(0, 0, 0, 1));
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    const Ref<RectTransform> rect = MakeRect("Label", canvas->get_transform(), Vector2(0, 0), Vector2(1, 1),
                                             Vector2(0.5f, 0.5f), Vector2::zero, Vector2(-4.0f, -4.0f));
    const Ref<engine::Text> text = rect->get_gameObject()->AddComponent<engine::Text>();
    text->set_font(font_);
    text->set_fontSize(20);
    text->set_text("Ag 中");
    text->set_alignment(TextAnchor::MiddleCenter);
    text->set_color(Color(1.0f, 1.0f, 0.5f, 1.0f));
    Frame();
    EXPECT_TRUE(golden().Matches(Screen(), "text_glyphs"));
}

}  // namespace
}  // namespace uitest
