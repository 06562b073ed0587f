// Typing into a Board text line from the canvas: a line just laid down with
// the Text tool, then the same line double-clicked, take the letters typed
// next, whichever dock tab was showing.
#include <gtest/gtest.h>

#include <string>

#include "gui_harness.h"

using namespace quillora;

TEST_F(GuiRun, ANewOrDoubleClickedBoardTextLineTakesTheTypedLetters) {
  NEEDS_XVFB();
  const auto r = run({script("action view board\n"
                             "action dock 1\n"  // the Board tab, not the Object tab
                             "waitidle\n"
                             "move 500 400\n"
                             "key T\n"
                             "waitidle\n"
                             "click 500 400\n"
                             "waitidle\n"
                             "type Bonjour\n"
                             "waitidle\n"
                             "click 300 700\n"  // away: nothing selected
                             "waitidle\n"
                             "dbl 650 300\n"
                             "waitidle\n"
                             "type XY\n"
                             "waitidle\n"),
                      "--demo", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("objets 1 ·"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("objet 0 BonjourXY\n"), std::string::npos) << r.out;
}
