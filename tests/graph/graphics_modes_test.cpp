#include "graph/graphics_modes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graph_fixture.h"

namespace calcorra {
namespace {

using testing::screenIn;

struct ScreenCase {
  AdapterKind adapter;
  int16_t argument;
  int16_t result;
  int16_t videoMode;
  int modeClass;
  int16_t width;
  int16_t height;
};

std::string describe(const ScreenCase& c) {
  char text[80];
  std::snprintf(text, sizeof text, "adapter %d, SCREEN(0x%04X)", int(c.adapter), uint16_t(c.argument));
  return text;
}

void expectScreenCases(const std::vector<ScreenCase>& cases) {
  for (const ScreenCase& c : cases) {
    GraphicsState g = screenIn(c.adapter, c.argument);
    int16_t width = 0, height = 0;
    GET_PARAM(g, 1, 27, width);
    GET_PARAM(g, 1, 26, height);
    EXPECT_EQ(g.videoMode, c.videoMode) << describe(c);
    EXPECT_EQ(int(g.modeClass), c.modeClass) << describe(c);
    EXPECT_EQ(width, c.width) << describe(c);
    EXPECT_EQ(height, c.height) << describe(c);
    EXPECT_EQ(g.pixels.size(), size_t(width) * size_t(height)) << describe(c);
    GraphicsState again = screenIn(c.adapter, 0);
    EXPECT_EQ(SCREEN(again, c.argument), c.result) << describe(c);
  }
}

TEST(Screen, AutomaticChoicePerAdapter) {
  // SCREEN 4: class 4 on a VGA, class 3 without one, class 1 on a CGA, the
  // Hercules graphics mode on a Hercules card.
  expectScreenCases({
      {AdapterKind::vga, 4, 1, 0x12, 4, 640, 480},
      {AdapterKind::vgaMono, 4, 1, 0x11, 4, 640, 480},
      {AdapterKind::ega, 4, 1, 0x10, 3, 640, 350},
      {AdapterKind::egaMono, 4, 1, 0x0F, 3, 640, 350},
      {AdapterKind::ega200, 4, 1, 0x10, 3, 640, 350},
      {AdapterKind::cga, 4, 1, 0x04, 1, 320, 200},
      {AdapterKind::hercules, 4, 1, 0x09, 2, 720, 348},
  });
}

TEST(Screen, ExplicitModesByHighByteAndSign) {
  expectScreenCases({
      {AdapterKind::vga, 0x0D01, 1, 0x0D, 3, 320, 200},   // high byte 0Dh, class 3
      {AdapterKind::ega, 0x0D01, 1, 0x0D, 3, 320, 200},
      {AdapterKind::cga, 0x0D01, 1, 0x04, 1, 320, 200},   // a CGA makes every other m class 1
      {AdapterKind::vga, 0x1201, 1, 0x12, 4, 640, 480},   // 12h is above 16: class 4
      {AdapterKind::vga, int16_t(0x8011), 1, 0x11, 4, 640, 480},  // negative: mode m AND 7FFFh
      {AdapterKind::vga, int16_t(0x800E), 1, 0x0E, 3, 640, 200},
      {AdapterKind::vga, int16_t(0x8005), 1, 0x04, 1, 320, 200},  // class 1 always gives mode 4
      {AdapterKind::vga, 18, 1, 0x00, 3, 1, 1},           // high byte 0: a text mode, no geometry
      {AdapterKind::vga, 5, 1, 0x32, 5, 1, 1},            // class 5: mode 32h, 1 x 1
  });
}

TEST(Screen, ClassesAndTextModes) {
  expectScreenCases({
      {AdapterKind::vga, 1, 1, 0x04, 1, 320, 200},
      {AdapterKind::vga, 2, 1, 0x06, 2, 640, 200},
      {AdapterKind::vga, 3, 1, 0x10, 3, 640, 350},
      {AdapterKind::vgaMono, 3, 1, 0x0F, 3, 640, 350},
      {AdapterKind::cga, 15, 1, 0x06, 2, 640, 200},       // 15 becomes class 2 on a CGA
      {AdapterKind::cga, 9, 1, 0x04, 1, 320, 200},
      {AdapterKind::hercules, 1, 1, 0x09, 2, 720, 348},   // any m but 0 is class 2
      // Text modes load no geometry: a fresh state keeps its single pixel.
      {AdapterKind::vga, 0, 1, 0x03, 0, 1, 1},
      {AdapterKind::vgaMono, 0, 1, 0x07, 0, 1, 1},
      {AdapterKind::hercules, 0, 1, 0x07, 0, 1, 1},
      {AdapterKind::vga, DEFAULT_ARG, 1, 0x03, 0, 1, 1},  // the current class, 0 after detection
  });
}

TEST(Screen, BadArgumentChangesNothing) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  g.pixels[7] = 9;
  for (int16_t m : {6, 7, 17}) {
    EXPECT_EQ(SCREEN(g, m), 0) << m;
    EXPECT_EQ(g.lastError, 0x0101) << m;
    EXPECT_EQ(g.videoMode, 0x12) << m;
    EXPECT_EQ(g.modeClass, 4) << m;
    EXPECT_EQ(g.pixels[7], 9) << m;
  }
}

TEST(Screen, UnrecognisedAdaptersGiveBadVideo) {
  GraphicsState none = screenIn(AdapterKind::none, 4);
  EXPECT_EQ(none.lastError, 0x0102);
  EXPECT_EQ(none.modeClass, 255);
  EXPECT_EQ(none.layout, PixelLayout::none);
  EXPECT_EQ(none.refusal, GraphicsRefusal::none);

  GraphicsState herculesOnEga;
  herculesOnEga.adapterFlags = 0x1401;  // monochrome EGA with a Hercules status port
  EXPECT_EQ(SCREEN(herculesOnEga, 4), 0);
  EXPECT_EQ(herculesOnEga.lastError, 0x0102);
}

TEST(Screen, MonochromeDisplayCardRefusesEveryMode) {
  for (int16_t m : {int16_t(0), int16_t(4), int16_t(2), DEFAULT_ARG}) {
    GraphicsState g;
    g.adapterKind = AdapterKind::mda;
    EXPECT_EQ(SCREEN(g, m), 0) << m;
    EXPECT_EQ(g.refusal, GraphicsRefusal::monochromeCard) << m;
    EXPECT_EQ(g.layout, PixelLayout::none) << m;
  }
}

TEST(Screen, DetectionFlagsAndTheEgaBit) {
  struct Flags {
    AdapterKind kind;
    uint16_t flags;
  };
  for (Flags f : std::vector<Flags>{{AdapterKind::vga, 0x0808}, {AdapterKind::vgaMono, 0x0801},
                                    {AdapterKind::ega, 0x0404}, {AdapterKind::egaMono, 0x0401},
                                    {AdapterKind::ega200, 0x0402}, {AdapterKind::cga, 0x0202},
                                    {AdapterKind::hercules, 0x1001}, {AdapterKind::mda, 0x0101},
                                    {AdapterKind::none, 0x0000}})
    EXPECT_EQ(detectedAdapterFlags(f.kind), f.flags) << int(f.kind);
  // Loading the geometry of a mode 0Dh or above sets the EGA bit.
  EXPECT_EQ(screenIn(AdapterKind::vga, 4).adapterFlags, 0x0C08);
  EXPECT_EQ(screenIn(AdapterKind::vga, 1).adapterFlags, 0x0808);
}

TEST(Screen, ColoursResetOnlyWhenTheModeChanges) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  g.pixels[100] = 5;
  SCREEN(g, 4);  // the mode in effect: no clearing, colours kept
  EXPECT_EQ(g.foreground, 11);
  EXPECT_EQ(g.paletteRegisters[0], 1);
  EXPECT_EQ(g.pixels[100], 5);
  SCREEN(g, 0);
  SCREEN(g, 4);
  EXPECT_EQ(g.foreground, 7);
  EXPECT_EQ(g.paletteRegisters[0], 0);
  EXPECT_EQ(g.pixels[100], 0);
}

TEST(Screen, ReturningToTextKeepsTheGeometry) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  SET_WINDOW(g, 10, 10, 0, 0, 1, 1);
  EXPECT_EQ(SCREEN(g, 0), 1);
  EXPECT_EQ(g.videoMode, 3);
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 480);
  EXPECT_TRUE(g.worldMode);  // only a graphics class reloads the geometry
  SCREEN(g, 4);
  EXPECT_FALSE(g.worldMode);
}

TEST(SetColor, PaletteRegisterRuleOfEgaAndVgaModes) {
  GraphicsState g = screenIn(AdapterKind::vga, 4);
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  EXPECT_EQ(g.foreground, 11);
  EXPECT_EQ(g.paletteRegisters[0], 1);
  EXPECT_EQ(g.clearValue, 0);
  EXPECT_EQ(displayedColour(g, 0), 1);  // cleared areas show the background
  EXPECT_EQ(displayedColour(g, 11), 11);
  SET_COLOR(g, DEFAULT_ARG, 0x46, DEFAULT_ARG);  // 6-bit value: 46h AND 3Fh = 6
  EXPECT_EQ(g.foreground, 11);
  EXPECT_EQ(g.paletteRegisters[0], 6);
  EXPECT_EQ(displayedColour(g, 0), 6);
}

TEST(SetColor, CgaBackgroundPaletteAndIntensity) {
  GraphicsState g = screenIn(AdapterKind::cga, 4);
  // Mode 4 starts with palette 1 at high intensity on black.
  EXPECT_EQ(std::vector<int>({displayedColour(g, 0), displayedColour(g, 1), displayedColour(g, 2),
                              displayedColour(g, 3)}),
            std::vector<int>({0, 11, 13, 15}));
  SET_COLOR(g, 11, 1, DEFAULT_ARG);
  // The background byte (1 AND 15) leaves the intensity bit clear, and the
  // background number is the clear value.
  EXPECT_EQ(std::vector<int>({displayedColour(g, 0), displayedColour(g, 1), displayedColour(g, 2),
                              displayedColour(g, 3)}),
            std::vector<int>({1, 3, 5, 7}));
  EXPECT_EQ(g.clearValue, 1);
  SET_COLOR(g, DEFAULT_ARG, DEFAULT_ARG, 2);  // palette 2 AND 1 = 0
  EXPECT_EQ(std::vector<int>({displayedColour(g, 1), displayedColour(g, 2), displayedColour(g, 3)}),
            std::vector<int>({2, 4, 6}));
}

TEST(SetColor, TwoColourModesShowWhiteOnBlack) {
  GraphicsState cga = screenIn(AdapterKind::vga, 2);  // mode 6
  SET_COLOR(cga, 11, 1, DEFAULT_ARG);  // nothing more in mode 6
  EXPECT_EQ(cga.clearValue, 0);
  EXPECT_EQ(displayedColour(cga, 0), 0);
  EXPECT_EQ(displayedColour(cga, 1), 15);
  GraphicsState hercules = screenIn(AdapterKind::hercules, 4);
  EXPECT_EQ(displayedColour(hercules, 1), 15);
  GraphicsState mono = screenIn(AdapterKind::vgaMono, 4);  // mode 11h
  SET_COLOR(mono, 11, 4, DEFAULT_ARG);
  EXPECT_EQ(displayedColour(mono, 0), 4);
  EXPECT_EQ(displayedColour(mono, 1), 15);
}

TEST(ColourMaps, MapColourNumbersPerMode) {
  GraphicsState four = screenIn(AdapterKind::cga, 4);
  GraphicsState two = screenIn(AdapterKind::vga, 2);
  GraphicsState sixteen = screenIn(AdapterKind::vga, 4);
  std::vector<int> fourColour, twoColour, identity;
  for (int16_t n = 0; n < 16; ++n) {
    fourColour.push_back(mapColour(four, n));
    twoColour.push_back(mapColour(two, n));
    identity.push_back(mapColour(sixteen, n));
  }
  EXPECT_EQ(fourColour, std::vector<int>({0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(twoColour, std::vector<int>({0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(identity, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(mapColour(four, 0x2000 | 11), 2);  // only the low four bits name the colour
}

TEST(ColourMaps, DrawnPixelsPerAdapter) {
  // The curve colour 11 and the board colour 15 as each automatic mode stores them.
  struct Case {
    AdapterKind kind;
    uint8_t curve;
    uint8_t board;
  };
  for (Case c : std::vector<Case>{{AdapterKind::vga, 11, 15}, {AdapterKind::ega, 11, 15},
                                  {AdapterKind::vgaMono, 1, 1}, {AdapterKind::egaMono, 1, 1},
                                  {AdapterKind::cga, 2, 3}, {AdapterKind::hercules, 1, 1}}) {
    GraphicsState g = screenIn(c.kind, 4);
    SET_WINDOW(g, g.width, g.height, 0, 0, 1, 1);
    PLOT_POINT(g, {3, 3}, 11);
    PLOT_POINT(g, {4, 3}, 15);
    EXPECT_EQ(testing::pixelAt(g, 3, 3), c.curve) << int(c.kind);
    EXPECT_EQ(testing::pixelAt(g, 4, 3), c.board) << int(c.kind);
  }
}

TEST(GetParam, OnlyReadsWidthAndHeight) {
  GraphicsState g = screenIn(AdapterKind::hercules, 4);
  int16_t word = -1;
  EXPECT_EQ(GET_PARAM(g, 1, 27, word), 1);
  EXPECT_EQ(word, 720);
  EXPECT_EQ(GET_PARAM(g, 1, 26, word), 1);
  EXPECT_EQ(word, 348);
  word = -1;
  EXPECT_EQ(GET_PARAM(g, 1, 3, word), 0);
  EXPECT_EQ(GET_PARAM(g, 0, 27, word), 0);
  EXPECT_EQ(word, -1);
}

TEST(AdapterKinds, Names) {
  EXPECT_EQ(adapterKindNamed("ega-200"), AdapterKind::ega200);
  EXPECT_EQ(adapterKindNamed("hercules"), AdapterKind::hercules);
  EXPECT_EQ(adapterKindNamed("VGA"), std::nullopt);
}

}  // namespace
}  // namespace calcorra
