// The decisions of the two prompt rows from clicks and keys.
#include <gtest/gtest.h>

#include "app/ui/prompt_rows.h"

using namespace quillora::ui;

TEST(PromptRows, PasteRowEnterPastesEscapeCancelsAndCancelWins) {
  struct Case {
    bool paste, cancel, enter, escape;
    PasteDecision want;
  };
  // The fields are paste, cancel, enter, escape and the expected decision. In the last two rows a
  // paste signal meets a cancel signal in the same frame, and the cancel has to win whichever key
  // or button sent either.
  const Case cases[] = {{false, false, false, false, PasteDecision::Undecided},
                        {true, false, false, false, PasteDecision::Paste},
                        {false, false, true, false, PasteDecision::Paste},
                        {false, true, false, false, PasteDecision::Cancel},
                        {false, false, false, true, PasteDecision::Cancel},
                        {true, false, false, true, PasteDecision::Cancel},
                        {false, false, true, true, PasteDecision::Cancel}};
  for (const Case& c : cases)
    EXPECT_EQ(paste_decision(c.paste, c.cancel, c.enter, c.escape), c.want)
        << c.paste << c.cancel << c.enter << c.escape;
}

// The arguments are the OK button, Enter, and the field losing the focus. Enter and the loss of
// focus confirm together; either one alone does not, while OK needs neither.
TEST(PromptRows, BoardNameConfirmsOnOkOrEnterLeavingTheField) {
  EXPECT_TRUE(board_name_confirms(true, false, false));
  EXPECT_TRUE(board_name_confirms(false, true, true));
  EXPECT_FALSE(board_name_confirms(false, true, false)) << "a click elsewhere without Enter";
  EXPECT_FALSE(board_name_confirms(false, false, true)) << "Enter while the field still has the focus";
}
