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
                             "wait 3\n"
                             "move 500 400\n"
                             "key T\n"
                             "wait 2\n"
                             "click 500 400\n"
                             "wait 3\n"
                             "type Bonjour\n"
                             "wait 3\n"
                             "click 300 700\n"  // away: nothing selected
                             "wait 3\n"
                             "dbl 650 300\n"
                             "wait 3\n"
                             "type XY\n"
                             "wait 3\n"),
                      "--demo", "--screenshot=out.png", "--dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("objets 1 ·"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("objet 0 BonjourXY\n"), std::string::npos) << r.out;
}
