/*
 * Runs ImGuiGui's controls through real Dear ImGui frames and checks what they return. The fixture
 * creates a context with a fixed display size and frame time; each frame then sets the mouse,
 * builds the controls and renders, in that order. A glyph that a label asks for during a frame
 * reaches the atlas only when rebuild() runs afterwards.
 */
#include "app/desktop/imgui_gui.h"

#include <gtest/gtest.h>

#include <functional>

namespace app {
namespace {

// Dear ImGui without a window: the mouse is set by hand and frames are run and thrown away.
class ImGuiGuiTest : public ::testing::Test {
 protected:
  ImGuiGuiTest() : font(findGameFont().value_or(FontFace{}), 16), gui(font) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {640, 360};
    io.DeltaTime = 1.0f / 30;
    rebuild();
  }
  ~ImGuiGuiTest() override { ImGui::DestroyContext(); }

  // Tells whether the font had new glyphs to take in. Fetching the texture data makes ImGui build
  // the atlas, which has to be done before NewFrame.
  bool rebuild() {
    const bool rebuilt = font.rebuildIfNeeded();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    return rebuilt;
  }

  void frame(ImVec2 mouse, bool down, const std::function<void()>& controls) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    gui.beginFrame();
    controls();
    ImGui::Render();
  }

  // A press and release at a point; true when the button reported a press in any frame.
  bool click(ImVec2 at) {
    bool pressed = false;
    // The button is called before the "or", so it is still built in the frames after a press was
    // seen.
    auto controls = [&] { pressed = gui.button(100, 50, 120, 40, "shake") || pressed; };
    frame(at, false, controls);
    frame(at, true, controls);
    frame(at, false, controls);
    frame(at, false, controls);
    return pressed;
  }

  GuiFont font;
  ImGuiGui gui;
};

TEST_F(ImGuiGuiTest, ButtonsSitAtTheRectanglesTheyAskFor) {
  EXPECT_TRUE(click({160, 70}));
  EXPECT_TRUE(click({102, 52}));
  EXPECT_FALSE(click({90, 70}));   // left of it
  EXPECT_FALSE(click({160, 95}));  // below it
}

TEST_F(ImGuiGuiTest, ControlsOfOneFrameDoNotShareAPlace) {
  bool first = false, second = false;
  auto controls = [&] {
    first = gui.button(10, 10, 100, 30, "shake") || first;
    second = gui.button(10, 50, 100, 30, "stop fade") || second;
  };
  // A mouse y of 60 lies in the second button's rows, 50 to 80, and below the first's, which end
  // at 40.
  for (bool down : {false, true, false, false}) frame({50, 60}, down, controls);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
}

TEST_F(ImGuiGuiTest, AnUntouchedSliderKeepsItsValue) {
  float value = 0;
  frame({600, 300}, false, [&] { value = gui.slider(10, 10, 200, 20, 0.25f, 0, 1); });
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(ImGuiGuiTest, TheFontGainsTheGlyphsOfTextsItIsAskedToShow) {
  ASSERT_FALSE(rebuild());       // nothing new asked for
  const ImWchar quake = 0x5730;  // 地
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(quake), nullptr);
  frame({0, 0}, false, [&] { gui.label(10, 10, 0, 0, "地震"); });
  ASSERT_TRUE(rebuild());
  EXPECT_NE(ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(quake), nullptr);
  EXPECT_FALSE(rebuild());
}

}  // namespace
}  // namespace app
