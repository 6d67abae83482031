// The four widget state machines as tables of (state, input) -> (new state,
// posted events), then the option choices and the text field's focus and
// editing.
#include "scene_fixture.h"

namespace {

// The inputs a table row can name. send turns each into one scene dispatch at a fixed point, so
// what tells a hit from a miss is the widget's hit flag, not the coordinates.
enum Input { MOVE, DOWN, UP, DOWN_RIGHT, UP_RIGHT };

// One transition. state and hit are forced on the widget before input is sent; newState and events
// are what must follow. events holds codes only, because check adds the widget's id and a third
// member of 0.
struct Row {
  int state;
  Input input;
  bool hit;
  int newState;
  std::vector<int> events;
};

// The left inputs use button 0 and the right ones button 2. Rows with the right button expect the
// state unchanged and no event, even on a hit.
void send(Scene &scene, Input input) {
  switch (input) {
  case MOVE: scene.dispatchMouseMove(10, 10); break;
  case DOWN: scene.dispatchMouseDown(10, 10, 0); break;
  case UP: scene.dispatchMouseUp(10, 10, 0); break;
  case DOWN_RIGHT: scene.dispatchMouseDown(10, 10, 2); break;
  case UP_RIGHT: scene.dispatchMouseUp(10, 10, 2); break;
  }
}

class WidgetTable : public SceneTest {
protected:
  // Each row gets a cleared scene and a new widget, so no row depends on the one before. The
  // checks are EXPECT, so a failing row is reported by its index and the rest still run.
  template <class W> void check(const std::vector<Row> &rows) {
    for (size_t i = 0; i < rows.size(); i++) {
      const Row &row = rows[i];
      scene.clear();
      W *widget = add<W>("W");
      // Written to the field rather than through setState, so that entering the starting state
      // posts no event of its own into the row's result.
      widget->state = static_cast<uint8_t>(row.state);
      widget->hit = row.hit;
      send(scene, row.input);
      std::vector<Event> expected;
      for (int code : row.events)
        expected.push_back(Event{widget->id, code, 0});
      EXPECT_EQ(widget->state, row.newState) << "row " << i;
      EXPECT_EQ(takeEvents(), expected) << "row " << i;
    }
  }
};

// State 3 differs by widget: a switch stays in it when the mouse moves, a text field has the focus
// in it, and a button falls back to normal when the mouse is off it.
const int N = NodeState::NORMAL, O = NodeState::OVER, P = NodeState::PRESS, S3 = 3;

// A press posts nothing; the release from P posts EVENT_STATE_PRESS and then the event of the
// state it lands in. That holds for a release off the button too, which ends in N instead of O. A
// release from any other state tested does nothing.
TEST_F(WidgetTable, Button) {
  check<TestButton>({
      {N, MOVE, true, O, {EVENT_STATE_OVER}},
      {O, MOVE, true, O, {}},
      {N, MOVE, false, N, {}},
      {O, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {P, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {S3, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {O, DOWN, true, P, {}},
      {N, DOWN, true, P, {}},
      {O, DOWN, false, O, {}},
      {O, DOWN_RIGHT, true, O, {}},
      {P, UP, true, O, {EVENT_STATE_PRESS, EVENT_STATE_OVER}},
      {P, UP, false, N, {EVENT_STATE_PRESS, EVENT_STATE_NORMAL}},
      {P, UP_RIGHT, true, P, {}},
      {O, UP, true, O, {}},
      {N, UP, false, N, {}},
  });
}

// Moving off a held switch settles it in S3 with EVENT_STATE_PRESSED alone, while a release adds
// EVENT_STATE_PRESS before it. Pressing a switch in S3 leads to P and from there to S3 again: no
// row returns it to N.
TEST_F(WidgetTable, Switch) {
  check<TestSwitch>({
      {N, MOVE, true, O, {EVENT_STATE_OVER}},
      {O, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {P, MOVE, false, S3, {EVENT_STATE_PRESSED}},
      {S3, MOVE, false, S3, {}},
      {S3, MOVE, true, S3, {}},
      {N, DOWN, true, P, {}},
      {S3, DOWN, true, P, {}},
      {S3, DOWN, false, S3, {}},
      {N, DOWN_RIGHT, true, N, {}},
      {P, UP, true, S3, {EVENT_STATE_PRESS, EVENT_STATE_PRESSED}},
      {P, UP, false, S3, {EVENT_STATE_PRESS, EVENT_STATE_PRESSED}},
      {P, UP_RIGHT, true, P, {}},
      {S3, UP, true, S3, {}},
  });
}

// With no choices a click gives just the button's events. With choices, EVENT_CHANGOPT comes
// between the two, as ClickCyclesAndPostsIndex shows.
TEST_F(WidgetTable, OptionWithoutChoices) {
  check<TestOption>({
      {N, MOVE, true, O, {EVENT_STATE_OVER}},
      {O, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {P, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {O, DOWN, true, P, {}},
      {P, UP, true, O, {EVENT_STATE_PRESS, EVENT_STATE_OVER}},
      {P, UP, false, N, {EVENT_STATE_PRESS, EVENT_STATE_NORMAL}},
  });
}

// Unlike a button, a field must be hovered before a press counts: DOWN in N changes nothing even
// on a hit. Once in P it stays there when the mouse moves off, and a release on or off the field
// takes the focus.
TEST_F(WidgetTable, TextMouse) {
  check<TestText>({
      {N, MOVE, true, O, {EVENT_STATE_OVER}},
      {O, MOVE, false, N, {EVENT_STATE_NORMAL}},
      {P, MOVE, false, P, {}},
      {O, DOWN, true, P, {}},
      {N, DOWN, true, N, {}},
      {N, DOWN, false, N, {}},
      {P, UP, true, S3, {EVENT_STATE_PRESS, EVENT_STATE_FOCUS}},
      {P, UP, false, S3, {EVENT_STATE_PRESS, EVENT_STATE_FOCUS}},
  });
}

// Inactive widgets (themselves or through a father) do not react; a
// hidden but active root still does.
TEST_F(SceneTest, OnlyActiveWidgetsReact) {
  TestButton *inactive = add<TestButton>("A");
  // Plain assignment replaces all the flags, so this widget is visible but not active, and the
  // next one active but not visible.
  inactive->flags = NODE_VISIBLE;
  TestButton *hidden = add<TestButton>("B");
  hidden->flags = NODE_ACTIVE;
  inactive->hit = hidden->hit = true;
  scene.dispatchMouseMove(1, 1);
  EXPECT_EQ(inactive->state, N);
  EXPECT_EQ(hidden->state, O);
}

TEST_F(SceneTest, FullClickAndClickLeavingTheButton) {
  TestButton *b = add<TestButton>("B");
  int id = b->id;
  b->hit = true;
  scene.dispatchMouseMove(1, 1);
  scene.dispatchMouseDown(1, 1, 0);
  scene.dispatchMouseUp(1, 1, 0);
  EXPECT_EQ(
      takeEvents(),
      (std::vector<Event>{{id, EVENT_STATE_OVER, 0}, {id, EVENT_STATE_PRESS, 0}, {id, EVENT_STATE_OVER, 0}}));
  // The second click starts from O. Moving off drops the button from P to N, so the release finds
  // nothing pressed and EVENT_STATE_NORMAL is the only event.
  scene.dispatchMouseDown(1, 1, 0);
  b->hit = false;
  scene.dispatchMouseMove(1, 1);
  scene.dispatchMouseUp(1, 1, 0);
  EXPECT_EQ(takeEvents(), (std::vector<Event>{{id, EVENT_STATE_NORMAL, 0}}));
}

// Options -----------------------------------------------------------------

class OptionTest : public SceneTest {
protected:
  TestOption *option = nullptr;
  // Each writeNodeText call both renders through the writer and adds a choice, so every test here
  // starts with A, B and C, with A current and value 100.
  void SetUp() override {
    option = add<TestOption>("OPT");
    for (const char16_t *t : {u"A", u"B", u"C"})
      writeNodeText(scene, option, t);
  }
};

TEST_F(OptionTest, FirstChoiceBecomesCurrentAndEachHasItsEntry) {
  EXPECT_EQ(option->choiceCount(), 3);
  EXPECT_EQ(u16(option->text), u"A");
  EXPECT_EQ(option->value, 100);
  // The first choice is rendered as a new entry; the later ones re-render
  // the option's current entry, as the game's text protocol says.
  ASSERT_EQ(writer.writes.size(), 3u);
  EXPECT_EQ(writer.writes[0].idIn, -1);
  EXPECT_EQ(writer.writes[1].idIn, 100);
}

TEST_F(OptionTest, ClickCyclesAndPostsIndex) {
  // Give each choice its own entry, as the menu-text loader does.
  scene.clear();
  // The option from SetUp went with the cleared scene, so the pointer must be replaced before it
  // is used again. The new choices get entries 10, 11 and 12.
  option = add<TestOption>("OPT");
  int entry = 10;
  for (const char16_t *t : {u"A", u"B", u"C"})
    option->setText(t, entry++);
  // Selecting a choice directly posts no event: the list checked below holds only what the click
  // posted. Starting at the last choice makes the click wrap from index 2 to 0, and value from 12
  // to 10.
  option->selectChoice(2);
  EXPECT_EQ(u16(option->text), u"C");
  option->hit = true;
  // Hover is set by hand, so no EVENT_STATE_OVER comes ahead of the click's events.
  option->state = O;
  scene.dispatchMouseDown(1, 1, 0);
  scene.dispatchMouseUp(1, 1, 0);
  int id = option->id;
  EXPECT_EQ(u16(option->text), u"A");
  EXPECT_EQ(option->value, 10);
  EXPECT_EQ(
      takeEvents(),
      (std::vector<Event>{{id, EVENT_STATE_PRESS, 0}, {id, EVENT_CHANGOPT, 0}, {id, EVENT_STATE_OVER, 0}}));
  // Called without a click, it posts only the change, with the new index 1 as the event's last
  // member.
  option->nextChoice();
  EXPECT_EQ(takeEvents(), (std::vector<Event>{{id, EVENT_CHANGOPT, 1}}));
  EXPECT_EQ(option->indexOfCurrentText(), 1);
}

// The valid indexes are 0 to 2, so 3 is the first one past the end. A refused index leaves text
// and value alone and posts nothing.
TEST_F(OptionTest, SelectOutsideTheChoicesChangesNothing) {
  for (int index : {3, -1, 1000}) {
    option->selectChoice(index);
    EXPECT_EQ(u16(option->text), u"A") << index;
    EXPECT_EQ(option->value, 100) << index;
  }
  EXPECT_TRUE(takeEvents().empty());
}

TEST_F(SceneTest, OptionWithNoCurrentChoiceIgnoresNextChoice) {
  TestOption *option = add<TestOption>("OPT");
  // No choices yet, so there is nothing to step to.
  option->nextChoice();
  option->setText(u"A", 5);
  // The one choice has entry 5. nextChoice finds the current choice by value, so with 77 it stays
  // put, although indexOfCurrentText still gives 0.
  option->value = 77;  // names no choice
  option->nextChoice();
  EXPECT_EQ(option->value, 77);
  EXPECT_EQ(option->indexOfCurrentText(), 0);
  EXPECT_TRUE(takeEvents().empty());
}

// Text fields -------------------------------------------------------------

class TextFieldTest : public SceneTest {
protected:
  TestText *field = nullptr;
  void SetUp() override {
    field = add<TestText>("TXT");
    writeNodeText(scene, field, u"Bob");
  }
  // Sends one key per character and stops at the terminator, so key code 0 can't be sent this way.
  void type(const char16_t *keys) {
    for (; *keys; keys++)
      scene.dispatchKeyDown(*keys);
  }
  // Hover, press and release on a field: it takes the focus.
  void click(TestText *f) {
    // The move has to come first, since a field ignores a press in its normal state. hit is
    // cleared at the end so that a later press in the test counts as a click elsewhere.
    f->hit = true;
    scene.dispatchMouseMove(1, 1);
    scene.dispatchMouseDown(1, 1, 0);
    scene.dispatchMouseUp(1, 1, 0);
    f->hit = false;
  }
};

TEST_F(TextFieldTest, ReservedEntryThenReRenderedInPlace) {
  EXPECT_EQ(writer.writes[0].idIn, -2);
  EXPECT_EQ(writer.writes[0].nbChar, 10);
  EXPECT_EQ(field->value, 100);
  // Gives the field the focus without the mouse, so the key below reaches it.
  field->setState(3);
  type(u"x");
  EXPECT_EQ(writer.writes.back().text, u"Bobx");
  EXPECT_EQ(writer.writes.back().idIn, 100);
}

// Taking the focus also copies the current text into the scene's savedText, which escape or a
// click elsewhere puts back.
TEST_F(TextFieldTest, TakingTheFocus) {
  click(field);
  EXPECT_EQ(field->state, 3);
  EXPECT_TRUE(field->flags & NODE_FOCUS);
  EXPECT_EQ(scene.focusedField(), field);
  EXPECT_EQ(u16(scene.savedText()), u"Bob");
  int id = field->id;
  EXPECT_EQ(takeEvents(),
            (std::vector<Event>{
                {id, EVENT_STATE_OVER, 0}, {id, EVENT_STATE_PRESS, 0}, {id, EVENT_STATE_FOCUS, 0}}));
}

// The field's nbChar is 10, which leaves room for 9 characters: of the twelve keys, j, k and l are
// dropped.
TEST_F(TextFieldTest, TypingStopsAtNbCharMinusOne) {
  field->setText(u"", field->value);
  field->setState(3);
  type(u"abcdefghijkl");
  EXPECT_EQ(u16(field->text), u"abcdefghi");
  scene.dispatchKeyDown(0);
  EXPECT_EQ(u16(field->text), u"abcdefghi");
  // Key 8 is backspace. Twelve of them for nine characters means the last three meet an empty
  // text, which must stay empty.
  for (int i = 0; i < 12; i++)
    scene.dispatchKeyDown(8);
  EXPECT_EQ(u16(field->text), u"");
}

// With nbChar 64, 63 of the 100 keys are kept and text[63] remains the terminator.
TEST_F(TextFieldTest, LargestFieldHoldsSixtyThreeCharacters) {
  field->setNbChar(64);
  field->setText(u"", field->value);
  field->setState(3);
  for (int i = 0; i < 100; i++)
    scene.dispatchKeyDown('a');
  EXPECT_EQ(text16Length(field->text, NODE_TEXT_SIZE), 63);
  EXPECT_EQ(field->text[63], 0);
}

// Values are clamped to 1 through 64: 0 and -5 become 1, 65 and 1000 become 64.
TEST_F(TextFieldTest, NbCharKeptInRange) {
  for (auto [asked, kept] : {std::pair{0, 1}, {-5, 1}, {65, 64}, {1000, 64}, {20, 20}}) {
    field->setNbChar(asked);
    EXPECT_EQ(field->getNbChar(), kept) << asked;
  }
}

TEST_F(TextFieldTest, EscapeRestoresReturnCommits) {
  field->setState(3);
  type(u"by");
  // Key 27 is escape. It renders the restored text again as well, so the last write is Bob and not
  // Bobby.
  scene.dispatchKeyDown(27);
  EXPECT_EQ(u16(field->text), u"Bob");
  EXPECT_EQ(field->state, N);
  EXPECT_FALSE(field->flags & NODE_FOCUS);
  EXPECT_EQ(scene.focusedField(), nullptr);
  EXPECT_EQ(writer.writes.back().text, u"Bob");

  field->setState(3);
  type(u"by");
  // Key 13 is return: it gives up the focus but leaves the edited text in place.
  scene.dispatchKeyDown(13);
  EXPECT_EQ(u16(field->text), u"Bobby");
  EXPECT_EQ(scene.focusedField(), nullptr);
  // A later click elsewhere keeps the committed text.
  field->state = O;
  // hit is false, so this press is off the field. The field no longer has the focus, so it returns
  // to normal without any saved text being put back.
  scene.dispatchMouseDown(1, 1, 0);
  EXPECT_EQ(u16(field->text), u"Bobby");
  EXPECT_EQ(field->state, N);
}

TEST_F(TextFieldTest, ClickElsewhereDiscardsTheEdit) {
  click(field);
  type(u"!!");
  // Drops the events of the click that gave the focus, so the check below sees only those of the
  // click elsewhere.
  takeEvents();
  scene.dispatchMouseDown(1, 1, 0);
  EXPECT_EQ(u16(field->text), u"Bob");
  EXPECT_EQ(field->state, N);
  EXPECT_EQ(scene.focusedField(), nullptr);
  EXPECT_EQ(takeEvents(), (std::vector<Event>{{field->id, EVENT_STATE_NORMAL, 0}}));
}

// The edit is discarded whichever field sees the click first: a field
// that is hovered but not hit may come before or after the focused one.
TEST(TextFieldFocus, ClickElsewhereDiscardsTheEditWhateverTheNodeOrder) {
  for (bool hoveredFirst : {true, false}) {
    RecordingTextWriter writer;
    HeadlessScene scene{&writer};
    auto make = [&](const char *name) {
      TestText *t = new TestText;
      t->setName(name);
      scene.addNode(t, "");
      return t;
    };
    // Adds the hovered field either before or after the focused one, so both node orders are run.
    TestText *hovered = hoveredFirst ? make("HOVERED") : nullptr;
    TestText *field = make("FIELD");
    if (!hovered)
      hovered = make("HOVERED");
    writeNodeText(scene, field, u"abc");
    field->setState(3);
    for (char16_t c : std::u16string(u"xyz"))
      scene.dispatchKeyDown(c);
    ASSERT_EQ(u16(field->text), u"abcxyz");
    hovered->state = NodeState::OVER;
    // Clears out the focus event posted by setState, so that pendingEvents later holds only what
    // the click causes.
    scene.processEvents(0.0f);
    scene.dispatchMouseDown(1, 1, 0);
    EXPECT_EQ(u16(field->text), u"abc") << hoveredFirst;
    EXPECT_EQ(writer.writes.back().text, u"abc") << hoveredFirst;
    EXPECT_EQ(field->state, NodeState::NORMAL) << hoveredFirst;
    EXPECT_FALSE(field->flags & NODE_FOCUS);
    EXPECT_EQ(scene.focusedField(), nullptr);
    // The hovered field returns to normal silently: the one event expected belongs to the field
    // that lost the focus.
    EXPECT_EQ(hovered->state, NodeState::NORMAL);
    std::vector<Event> events(scene.pendingEvents().begin(), scene.pendingEvents().end());
    EXPECT_EQ(events, (std::vector<Event>{{field->id, EVENT_STATE_NORMAL, 0}})) << hoveredFirst;
  }
}

TEST_F(TextFieldTest, SecondFieldTakesTheFocusOnRelease) {
  TestText *second = add<TestText>("TXT2");
  writeNodeText(scene, second, u"Ann");
  click(field);
  type(u"!!");
  takeEvents();
  second->hit = true;
  scene.dispatchMouseMove(1, 1);
  scene.dispatchMouseDown(1, 1, 0);
  // The press alone already discards the first field's edit and leaves no field focused. The
  // second one gets the focus, and its own text saved, only on release.
  EXPECT_EQ(u16(field->text), u"Bob");
  EXPECT_EQ(scene.focusedField(), nullptr);
  scene.dispatchMouseUp(1, 1, 0);
  EXPECT_EQ(scene.focusedField(), second);
  EXPECT_EQ(u16(scene.savedText()), u"Ann");
  type(u"e");
  EXPECT_EQ(u16(second->text), u"Anne");
  EXPECT_EQ(u16(field->text), u"Bob");
}

// setState(3) on a second field hands the focus over at once.
TEST_F(TextFieldTest, SetStateHandsTheFocusOver) {
  TestText *second = add<TestText>("TXT2");
  field->setState(3);
  takeEvents();
  second->setState(3);
  EXPECT_EQ(field->state, N);
  EXPECT_FALSE(field->flags & NODE_FOCUS);
  EXPECT_EQ(scene.focusedField(), second);
  // The old field's normal event comes before the new field's focus event.
  EXPECT_EQ(takeEvents(),
            (std::vector<Event>{{field->id, EVENT_STATE_NORMAL, 0}, {second->id, EVENT_STATE_FOCUS, 0}}));
}

// A field left by a click that never held the focus keeps its own text:
// the saved text belongs to the focused field only.
TEST_F(TextFieldTest, FieldThatNeverHadTheFocusKeepsItsText) {
  TestText *pressed = add<TestText>("TXT2");
  writeNodeText(scene, pressed, u"Ann");
  field->setState(3);
  // Puts the field in P without the focus. The press misses it, and it must keep Ann rather than
  // receive the focused field's saved Bob.
  pressed->state = P;
  scene.dispatchMouseDown(1, 1, 0);
  EXPECT_EQ(u16(pressed->text), u"Ann");
  EXPECT_EQ(u16(field->text), u"Bob");
  // Keys edit every field with the flag; escape on a flagged field that is
  // not the focused one does not take the focused field's saved text.
  TestText *flagged = add<TestText>("TXT3");
  writeNodeText(scene, flagged, u"Cy");
  field->setState(3);
  // Sets the flag without going through setState, so this field receives keys while focusedField
  // remains the other one. Both take the z; escape then turns Bobz back into Bob but leaves Cyz.
  flagged->flags |= NODE_FOCUS;
  type(u"z");
  scene.dispatchKeyDown(27);
  EXPECT_EQ(u16(field->text), u"Bob");
  EXPECT_EQ(u16(flagged->text), u"Cyz");
}

}  // namespace
