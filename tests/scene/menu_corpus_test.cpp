// Hostile menu scripts and damaged menu text files, hundreds of them, each
// run with the game's own limits in a child process: none may crash, leak,
// write more than 1 MB of messages or grow by more than 256 MB, and every
// line it writes names its file. A script that would run for ever must be
// stopped by the game's instruction or memory limit, which hold on any
// machine at any load; processor time is only a guard against a hang.
//
// The scripts: loops of two lines around each script function (creating
// past the node limit, reading missing or alternating files, animations,
// bindings, fonts, refused values), memory and stack hogs, huge names and
// tokens, every function called with hostile arguments, and the game's
// menu script and a small one cut at many places. The text files: a valid
// file cut at every byte and damaged at many, the limits of names, texts,
// entries and choices at and past their bounds, odd encodings, and paths
// that are no regular file.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "isolated_run.h"
#include "model_fixture.h"
#include "scene/menu_limits.h"
#include "scene/menu_texts.h"
#include "scene_data.h"
#include "script_fixture.h"

// The sanitizer keeps freed blocks in a quarantine to catch late uses; a
// smaller one keeps it from being counted as the growth of a run.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

// A guard, far above what any case takes under the sanitizers on a loaded
// machine (a few seconds): the bounds that matter are the game's own.
const double GUARD_SECONDS = 30.0;
const long long MAX_MESSAGE_BYTES = 1 << 20;
const long MAX_GROWTH_KB = 256 * 1024;

// What a hostile script may cost the start-up, beyond which the game's
// limits must have stopped it: rounds of a loop that calls every menu
// function. The limits stop such a loop after about 1300 rounds (each
// round makes eight nodes; past the node limit each search passes all of
// them), in a third of a second of a core in a release build.
const int MAX_ROUNDS_OF_EVERY_FUNCTION = 3000;

struct Case {
  std::string name;
  std::string bytes;
  // Runs for ever, or longer than a start-up may take: the game's limits
  // must stop it.
  bool pastTheLimits = false;
};

const bool PAST_THE_LIMITS = true;

// QUORVEL_CORPUS_CASE=<part of a name> runs only the cases so named, to
// look at one closely.
bool chosen(const Case &c) {
  const char *only = getenv("QUORVEL_CORPUS_CASE");
  return !only || c.name.find(only) != std::string::npos;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every line of messages names the file, by its whole name or, in the
// interpreter's own messages, by the name it quotes.
std::string unnamedLine(const std::string &messages, const std::string &file) {
  size_t line = 0;
  while (line < messages.size()) {
    size_t end = messages.find('\n', line);
    if (end == std::string::npos)
      end = messages.size();  // a line cut by the end of what was kept
    std::string text = messages.substr(line, end - line);
    if (text.find(file) == std::string::npos && end != messages.size())
      return text.substr(0, 200);
    line = end + 1;
  }
  return "";
}

// The line the game ends a script with when one of its limits stopped it;
// "" when none did.
std::string stoppedByALimit(const std::string &messages) {
  const MenuScriptLimits limits;
  for (const std::string &line :
       {"ran more than " + std::to_string(limits.instructions) + " instructions: stopped",
        "needed more than " + std::to_string(limits.memoryBytes) + " bytes of memory: stopped"})
    if (messages.find(line) != std::string::npos)
      return line;
  return "";
}

// Checks one run against the bounds; "" when it kept them.
std::string boundsProblem(const IsolatedRun &r, const std::string &file, bool pastTheLimits = false) {
  std::ostringstream out;
  if (!r.problem.empty())
    out << r.problem << "; ";
  if (pastTheLimits && stoppedByALimit(r.messages).empty())
    out << "not stopped by the game's instruction or memory limit; ";
  if (r.cpuSeconds > GUARD_SECONDS)
    out << r.cpuSeconds << " s of processor time; ";
  if (r.messageBytes > MAX_MESSAGE_BYTES)
    out << r.messageBytes << " bytes of messages; ";
  if (r.growthKb > MAX_GROWTH_KB)
    out << "grew by " << r.growthKb / 1024 << " MB; ";
  std::string unnamed = unnamedLine(r.messages, file);
  if (!unnamed.empty())
    out << "a line without the file's name: \"" << unnamed << "\"; ";
  if (!out.str().empty())
    out << "messages begin: " << r.messages.substr(0, 600);
  return out.str();
}

// The worst of a corpus, printed so that the figures can be seen.
struct Worst {
  double seconds = 0;
  long long bytes = 0;
  long growthKb = 0;
  std::string slowest;
  void add(const std::string &name, const IsolatedRun &r) {
    if (r.cpuSeconds > seconds)
      seconds = r.cpuSeconds, slowest = name;
    bytes = std::max(bytes, r.messageBytes);
    growthKb = std::max(growthKb, r.growthKb);
  }
  void print(const char *corpus, size_t count) const {
    printf(
        "%s: %zu cases; the slowest %.2f s (%s), at most %lld bytes of messages, at most %ld MB of growth\n",
        corpus, count, seconds, slowest.c_str(), bytes, growthKb / 1024);
  }
};

// A scene as the game's has it: a renderer (here on the recording
// backend) that textures are made on.
struct GameLikeScene {
  RendererGlobals checked;
  GfxRecording rec;
  RenderCore *renderer = new RenderCore(&rec);
  RecordingTextWriter writer;
  RenderedScene scene{&writer};
  GameLikeScene() {
    renderer->setVideoMode(800, 600, 1);
    scene.renderer = renderer;
  }
  ~GameLikeScene() {
    scene.clear();
    renderer->releaseAll();
    delete renderer;
  }
  // A few frames with the mouse moving, as the menus would run.
  void play() {
    for (int frame = 0; frame < 3; frame++) {
      scene.postEvent(0, EVENT_BEGIN, 0);
      scene.processEvents(16.0f);
      scene.dispatchMouseMove(400 + frame, 300);
    }
  }
};

// The runner itself: a piece that crashes or runs on is named, the pieces
// after it in its batch still run, and what each wrote stays its own.
TEST(IsolatedRunner, NamesThePieceThatFailedAndRunsTheRest) {
  volatile bool forever = true;
  std::vector<IsolatedRun> runs = runIsolated(
      6,
      [&](size_t i) {
        fprintf(stderr, "piece %zu\n", i);
        if (i == 1)
          abort();
        if (i == 3)
          while (forever) {
          }
        if (i == 4) {
          std::vector<char> big(size_t(64) << 20, 1);
          // Seen by the compiler as read whole: clang would otherwise leave
          // out the block and its filling.
          asm volatile("" : : "r"(big.data()) : "memory");
          EXPECT_EQ(big[12345], 1);
        }
      },
      2, 6, 1);
  for (size_t i = 0; i < runs.size(); i++) {
    EXPECT_EQ(runs[i].messages.substr(0, 8), "piece " + std::to_string(i) + "\n") << i;
    EXPECT_EQ(runs[i].ran, i != 1 && i != 3) << i;
  }
  EXPECT_NE(runs[1].problem.find("killed by signal"), std::string::npos) << runs[1].problem;
  EXPECT_NE(runs[3].problem.find("killed by signal"), std::string::npos) << runs[3].problem;
  EXPECT_EQ(runs[0].problem, "");
  EXPECT_EQ(runs[5].problem, "");
  EXPECT_GE(runs[4].growthKb, 60 * 1024);
  EXPECT_LT(runs[5].growthKb, 60 * 1024);
#if defined(__SANITIZE_ADDRESS__)
  // A leak is found at the end of the batch, and charged to its pieces.
  std::vector<IsolatedRun> leaked = runIsolated(
      2,
      [](size_t i) {
        if (i == 0)
          *new int = 1;
      },
      1, 2);
  EXPECT_NE(leaked[1].problem.find("a leak"), std::string::npos) << leaked[1].problem;
#endif
}

// Scripts ------------------------------------------------------------------

const char *const FUNCTIONS[] = {
    "createButton", "createSwitch",  "createText", "createNull", "createLight", "createCamera",
    "createOption", "createGraphic", "loadMesh",   "setTexture", "setFather",   "setAnimation",
    "animate",      "addKeyFrame",   "endAnim",    "catchEvent", "loadAction",  "setTransformation",
    "setPosition",  "setRotation",   "setScale",   "setColor",   "loadFont",    "setFont",
    "setCurve",     "setNbChar"};

// Two alternating models and a texture of the test's own.
struct Files {
  std::string one = scratchPath("corpus_one.3ds"), two = scratchPath("corpus_two.3ds");
  std::string png = sceneData("red.png");
  Files() {
    writeSquare3ds(one);
    writeSquare3ds(two);
  }
};

std::vector<Case> hostileScripts(const Files &files) {
  std::vector<Case> cases;
  auto add = [&](const std::string &name, const std::string &source, bool pastTheLimits = false) {
    cases.push_back({name, source, pastTheLimits});
  };
  const std::string fourMb = "local s = 'x' for i = 1, 22 do s = s .. s end ";

  // Loops of two lines, whatever they call.
  add("empty loop", "while true do end", PAST_THE_LIMITS);
  add("set and end", "while true do setPosition(1,2,3) endAnim() end", PAST_THE_LIMITS);
  add("set and end on a node", "createNull('N')\nwhile true do setPosition(1,2,3) endAnim() end",
      PAST_THE_LIMITS);
  add("nodes past the limit", "local i = 0\nwhile true do i = i + 1 createNull('n' .. i) end",
      PAST_THE_LIMITS);
  add("one name past the limit",
      "while true do createButton('B') setTexture('x.png', 'ID_BUTTON_NORMAL') end", PAST_THE_LIMITS);
  add("missing textures",
      "createButton('B') local i = 0\n"
      "while true do i = i + 1 setTexture('missing/' .. i .. '.png', 'ID_BUTTON_NORMAL') end",
      PAST_THE_LIMITS);
  add("one missing texture",
      "createButton('B')\nwhile true do setTexture('missing.png', 'ID_BUTTON_NORMAL', 1) end",
      PAST_THE_LIMITS);
  add("missing graphic textures",
      "createGraphic('G') local i = 0\n"
      "while true do i = i + 1 setTexture('missing/' .. i .. '.png') end",
      PAST_THE_LIMITS);
  add("one texture", "createButton('B')\nwhile true do setTexture('" + files.png + "', 'ID_BUTTON_OVER') end",
      PAST_THE_LIMITS);
  add("missing models",
      "createButton('B') local i = 0\n"
      "while true do i = i + 1 loadMesh('missing/' .. i .. '.3ds') end",
      PAST_THE_LIMITS);
  add("one missing model", "createText('T')\nwhile true do loadMesh('missing.3ds') end", PAST_THE_LIMITS);
  add("alternating models",
      "createButton('B')\nwhile true do loadMesh('" + files.one + "') loadMesh('" + files.two + "') end",
      PAST_THE_LIMITS);
  add("one model", "createOption('O')\nwhile true do loadMesh('" + files.one + "') end", PAST_THE_LIMITS);
  add("a model per node",
      "local i = 0\nwhile true do i = i + 1 createGraphic('g' .. i) loadMesh('" + files.one + "') end",
      PAST_THE_LIMITS);
  add("big animations", "while true do setAnimation('A', 4096, 1, 0) end", PAST_THE_LIMITS);
  add("animations past the limit",
      "createNull('N')\n"
      "while true do setAnimation('A', 1, 10, 0) animate('N') endAnim() end",
      PAST_THE_LIMITS);
  add("tracks and keys",
      "createNull('N')\nwhile true do setAnimation('A', 4096, 1, 0) for i = 1, 4096 do "
      "animate('N') setCurve('SCALE_X', 4096) end endAnim() end",
      PAST_THE_LIMITS);
  add("keys of one channel",
      "createNull('N') setAnimation('A', 1, 1, 0) animate('N')\n"
      "while true do setCurve('SCALE_X', 4096) addKeyFrame(0, 'SCALE_X', 1, 'LINEAR') end",
      PAST_THE_LIMITS);
  add("key frames",
      "createNull('N') setAnimation('A', 1, 1, 0) animate('N') setCurve('COLOR_A', 8)\n"
      "while true do addKeyFrame(0, 'COLOR_A', 1, 'SMOOTH') end",
      PAST_THE_LIMITS);
  add("refused keys", "while true do setCurve('SCALE_X', -1) setCurve('SCALE_Y', 1e9) end", PAST_THE_LIMITS);
  add("refused tracks", "while true do setAnimation('A', -5, 0, 0) setAnimation('B', 1e10, 0, 0) end",
      PAST_THE_LIMITS);
  add("end without animation", "while true do endAnim() end", PAST_THE_LIMITS);
  add("animate nobody", "for i = 1, 16384 do createNull('n' .. i) end\nwhile true do animate('nobody') end",
      PAST_THE_LIMITS);
  add("bindings past the limit",
      "createNull('N')\n"
      "while true do catchEvent('EVENT_STATE_PRESS', 'N') loadAction('ACTION_VISIBLE', 'N') end",
      PAST_THE_LIMITS);
  add("animation bindings",
      "createNull('N') setAnimation('A', 0, 0, 0) endAnim()\n"
      "while true do catchEvent('EVENT_ANIM_END', 'A') loadAction('ACTION_ANIM', 'A', 1) end",
      PAST_THE_LIMITS);
  add("store bindings",
      "createButton('B') catchEvent('EVENT_STATE_OVER', 'B')\n"
      "while true do loadAction('ACTION_STORE', 'B') end",
      PAST_THE_LIMITS);
  add("refused choices", "createOption('O')\nwhile true do catchEvent('EVENT_CHANGOPT', 'O', -1) end",
      PAST_THE_LIMITS);
  add("unknown events", "while true do catchEvent('EVENT_ANIM_END', 'none') catchEvent('NOPE', 'none') end",
      PAST_THE_LIMITS);
  add("fonts past the limit", "while true do loadFont('f.ttf', 10, 0,0,0, 0,0,0, 0,0,0, 0,0, 1, 'BOLD') end",
      PAST_THE_LIMITS);
  add("refused font sizes", "while true do loadFont('f.ttf', 0, 0,0,0, 0,0,0, 0,0,0, 0,0, 1, 'X') end",
      PAST_THE_LIMITS);
  add("refused values", "createText('T')\nwhile true do setNbChar(0) setFont(-1) setNbChar(1e300) end",
      PAST_THE_LIMITS);
  add("camera ids", "createNull('N')\nwhile true do createCamera('C', 1, 2, 0, 60) end", PAST_THE_LIMITS);
  add("own father", "createNull('P')\nwhile true do setFather('P') end", PAST_THE_LIMITS);
  add("fathers",
      "createNull('P') local i = 0\nwhile true do i = i + 1 createNull('c' .. i) setFather('P') end",
      PAST_THE_LIMITS);
  add("a deep chain",
      "createNull('n1') local i = 1\n"
      "while true do i = i + 1 createNull('n' .. i) setFather('n' .. (i - 1)) end",
      PAST_THE_LIMITS);
  add("roots under a deep chain",
      "createNull('n1') for i = 2, 16000 do createNull('n' .. i) "
      "setFather('n' .. (i - 1)) end\n"
      "local i = 0 while true do i = i + 1 createNull('r' .. i) setFather('n16000') end",
      PAST_THE_LIMITS);
  add("cycles in a deep chain",
      "createNull('n1') for i = 2, 16000 do createNull('n' .. i) "
      "setFather('n' .. (i - 1)) end\nwhile true do setFather('n16000') end",
      PAST_THE_LIMITS);
  add("long names cut",
      "local s = 'x' for i = 1, 7 do s = s .. s end local i = 0\n"
      "while true do i = i + 1 createNull(s .. i) setAnimation(s .. i, 0, 0, 0) end",
      PAST_THE_LIMITS);
  add("long file names",
      "createButton('B') local s = 'x' for i = 1, 9 do s = s .. s end\n"
      "while true do loadMesh(s) setTexture(s, 'ID_BUTTON_NORMAL') end",
      PAST_THE_LIMITS);
  // More rounds than a start-up may cost: it must be stopped before its end.
  add(
      "every function in a loop",
      [] {
        std::string loop =
            "createButton('B')\nfor round = 1, " + std::to_string(MAX_ROUNDS_OF_EVERY_FUNCTION) + " do ";
        for (const char *f : FUNCTIONS)
          loop += std::string(f) + "('B', 'B', 'B') ";
        return loop + "end";
      }(),
      PAST_THE_LIMITS);

  // Memory and the stack.
  add("a growing table", "local t = {} local i = 1 while true do t[i] = i i = i + 1 end", PAST_THE_LIMITS);
  add("a doubling string", "local s = 'x' while true do s = s .. s end", PAST_THE_LIMITS);
  add("deep recursion", "local function f(n) return {f(n + 1)} end f(1)");
  add("tail calls", "local function f(n) return f(n + 1) end f(1)");
  add("deep nesting", std::string(190, '(') + "1" + std::string(190, ')'));
  add("deep blocks", [] {
    std::string s;
    for (int i = 0; i < 300; i++)
      s += "do ";
    for (int i = 0; i < 300; i++)
      s += "end ";
    return s;
  }());
  add("many locals", [] {
    std::string s;
    for (int i = 0; i < 300; i++)
      s += "local v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return s;
  }());
  add("a table of closures",
      "local t = {} local i = 0 while true do i = i + 1 t[i] = function() return i end end", PAST_THE_LIMITS);

  // Huge names, strings and tokens reaching the functions and messages.
  for (const char *f : FUNCTIONS)
    add(std::string("4 MB strings to ") + f,
        "createButton('B') " + fourMb + f + "(s, s, s, s, s, s, s, s, s, s, s, s, s, s, s)");
  add("4 MB names everywhere", fourMb +
                                   "createNull(s) setFather(s) setAnimation(s, 1, 1, 0) animate(s) "
                                   "catchEvent(s, s) loadAction(s, s) loadFont(s, 10) endAnim()");
  add("a 1 MB global name called", std::string(1 << 20, 'g') + "()");
  add("a 1 MB token at an error", "x = 1 '" + std::string(1 << 20, 'y') + "' z");
  add("a 1 MB long string at an error",
      "x = [[" + std::string(1 << 20, '\n') + "]] [[" + std::string(1000, 'z') + "]]");
  add("a 1 MB number", "x = " + std::string(1 << 20, '9'));
  add("a 1 MB comment", "--" + std::string(1 << 20, 'c') + "\ncreateNull('N')");
  add("control characters in an error", std::string("createNull('N') x = \x01\x1b[31m\x7f"));

  // The shape of the file itself.
  add("empty", "");
  add("only a comment", "-- nothing");
  add("a binary chunk", std::string("\x1bLua\x54\x00\x19\x93\r\n\x1a\n", 12) + std::string(64, '\0'));
  add("NUL bytes", std::string("createNull('A')\0createNull('B')", 31));
  add("all NUL", std::string(4096, '\0'));
  add("a first line comment", "#!/bin/lua\ncreateNull('A')");
  add("unfinished string", "createNull('A");
  add("unfinished long string", "createNull([[A");
  add("unfinished comment", "--[[ createNull('A')");
  add("a UTF-8 mark",
      "\xEF\xBB\xBF"
      "createNull('A')");
  add("UTF-16 text", std::string("c\0r\0e\0a\0t\0e\0N\0u\0l\0l\0(\0)\0", 24));
  add("goto loop", "::top:: createNull('x') goto top", PAST_THE_LIMITS);
  add("numeric for to huge", "for i = 1, math_huge or 1e300 do setPosition(i, i, i) end");
  add("for with a zero step", "for i = 1, 10, 0 do end");
  add("integer overflow", "local i = 9223372036854775807 i = i + 1 createNull(i) setNbChar(i)");
  add("division by zero", "local a = 1 // 0");
  add("modulo by zero", "local a = 1 % 0");
  add("string to number", "setPosition('1e999', '-1e999', 'nan') setNbChar('0x7fffffffffffffff')");
  return cases;
}

// Each function with each kind of hostile argument, every argument place
// filled with it, after creating one node of each class.
std::vector<Case> hostileArguments() {
  const char *values[] = {"",
                          "nil",
                          "{}",
                          "1/0",
                          "-1/0",
                          "0/0",
                          "2^63",
                          "-2^63",
                          "-1",
                          "65536",
                          "'1e999'",
                          "function() end",
                          "'ID_BUTTON_NORMAL'",
                          "'EVENT_CHANGOPT'",
                          "'ACTION_CHGSTATE'",
                          "'TRANSLATION_X'",
                          "'LINEAR'"};
  const char *creators[] = {"createButton", "createSwitch", "createText",   "createNull",
                            "createLight",  "createCamera", "createOption", "createGraphic"};
  std::vector<Case> cases;
  for (const char *f : FUNCTIONS)
    for (const char *v : values) {
      std::string args;
      for (int i = 0; *v && i < 16; i++)
        args += std::string(i ? ", " : "") + v;
      std::string source = "setAnimation('A', 2, 100, 0) ";
      for (const char *c : creators) {
        source += std::string(c) + "('N') " + f + "(" + args + ") ";
        source += "animate('N') setCurve('SCALE_X', 2) addKeyFrame(" + std::string(*v ? v : "0") +
                  ", 'SCALE_X', " + (*v ? v : "0") + ", 'SMOOTH') ";
      }
      source += "endAnim() catchEvent('EVENT_BEGIN') loadAction('ACTION_ANIM', 'A', 0)";
      cases.push_back({std::string(f) + "(" + (*v ? v : "") + " ...)", source});
    }
  return cases;
}

// A script cut at many places: every lineStep-th line end, and every
// step-th byte.
void addCuts(std::vector<Case> &cases, const std::string &name, const std::string &source, size_t step,
             int lineStep) {
  int lines = 0;
  for (size_t at = 0; at < source.size(); at++)
    if ((source[at] == '\n' && lines++ % lineStep == 0) || at % step == 0)
      cases.push_back({name + " cut at " + std::to_string(at), source.substr(0, at)});
  // And damaged: one byte in many turned into another.
  for (size_t at = 0; at < source.size(); at += step)
    cases.push_back({name + " damaged at " + std::to_string(at),
                     source.substr(0, at) + char(source[at] ^ 0x5A) + source.substr(at + 1)});
}

// Runs the chosen cases of a corpus, each in a child, and checks each
// against the bounds; file(i) is the name the run is given.
template <class Run>
void runCorpus(const char *corpus, const std::vector<Case> &all,
               const std::function<std::string(size_t)> &file, Run run) {
  std::vector<size_t> picked;
  for (size_t i = 0; i < all.size(); i++)
    if (chosen(all[i]))
      picked.push_back(i);
  std::vector<IsolatedRun> runs = runIsolated(
      picked.size(), [&](size_t k) { run(picked[k]); }, 3, 16);
  Worst worst;
  for (size_t k = 0; k < picked.size(); k++) {
    const Case &c = all[picked[k]];
    worst.add(c.name, runs[k]);
    EXPECT_EQ(boundsProblem(runs[k], file(picked[k]), c.pastTheLimits), "") << c.name;
    if (runs[k].cpuSeconds > 1.0)
      printf("%.2f s: %s\n", runs[k].cpuSeconds, c.name.c_str());
  }
  worst.print(corpus, picked.size());
}

std::vector<Case> scriptCorpus(const Files &files) {
  std::vector<Case> cases = hostileScripts(files);
  for (Case &c : hostileArguments())
    cases.push_back(c);
  addCuts(cases, "every_function.lub", sceneScriptText("every_function.lub"), 37, 1);
  addCuts(cases, "menu.lua", readFile(std::string(QUORVEL_SOURCE_DIR) + "/tools/content/menu.lua"), 1999, 40);
  return cases;
}

TEST(MenuScriptCorpus, HostileScriptsStayWithinTheirBounds) {
  Files files;
  std::vector<Case> cases = scriptCorpus(files);
  ASSERT_GT(cases.size(), 500u);
  auto file = [](size_t i) { return "hostile_" + std::to_string(i) + ".lub"; };
  runCorpus("hostile menu scripts", cases, file, [&](size_t i) {
    GameLikeScene game;
    std::string name = file(i);
    runMenuScriptText(game.scene, cases[i].bytes.data(), cases[i].bytes.size(), name.c_str());
    game.scene.sortNodes();
    game.play();
  });
}

// Menu text files -------------------------------------------------------------

std::string utf16(const std::u16string &units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
  }
  return bytes;
}

std::vector<Case> damagedTexts() {
  std::vector<Case> cases;
  std::string valid = readFile(sceneData("every_function.txt"));
  // Cut at every byte, and every byte damaged.
  for (size_t at = 0; at <= valid.size(); at++)
    cases.push_back({"cut at " + std::to_string(at), valid.substr(0, at)});
  for (size_t at = 0; at < valid.size(); at += 2) {
    std::string damaged = valid;
    damaged[at] = char(damaged[at] ^ (at % 4 ? 0x80 : 0x22));
    cases.push_back({"damaged at " + std::to_string(at), damaged});
  }
  auto add = [&](const std::string &name, const std::u16string &units) {
    cases.push_back({name, utf16(units)});
  };
  const std::u16string mark = u"\uFEFF";
  for (int n : {0, 1, 126, 127, 128, 129, 1000, 100000}) {
    add("a name of " + std::to_string(n), mark + std::u16string(size_t(n), u'N') + u"=\"x\"\r\n");
    add("a text of " + std::to_string(n),
        mark + u"BUTTON_PLAY=\"" + std::u16string(size_t(n), u't') + u"\"\r\n");
    add(
        "a text of " + std::to_string(n) + " pairs", mark + u"TXT_NAME=\"" + [n] {
          std::u16string s;
          for (int i = 0; i < n; i++)
            s += u"\U0001F3B2";
          return s;
        }() + u"\"\r\n");
  }
  for (int n : {16383, 16384, 16385, 40000}) {
    std::u16string many = mark;
    for (int i = 0; i < n; i++)
      many += u"OPT_PLAYERS=\"c\"\r\n";
    add(std::to_string(n) + " choices", many);
  }
  std::u16string lines = mark;
  for (int i = 0; i < 100000; i++)
    lines += u"NOBODY" + std::u16string(1, char16_t(u'A' + i % 26)) + u"=\"x\"\r\n";
  add("100000 lines for no node", lines);
  add("no mark", u"BUTTON_PLAY=\"Play\"\r\n");
  add("a swapped mark", u"\uFFFEBUTTON_PLAY=\"Play\"\r\n");
  add("only the mark", mark);
  add("CR only", mark + u"BUTTON_PLAY=\"A\"\rTXT_NAME=\"B\"\r");
  add("LF only", mark + u"BUTTON_PLAY=\"A\"\nTXT_NAME=\"B\"\n");
  add("no quotes", mark + u"BUTTON_PLAY=A\r\n");
  add("quotes inside", mark + u"BUTTON_PLAY=\"a\"b\"c\"\r\n");
  add("many equals", mark + u"BUTTON_PLAY===\"x\"\r\n" + std::u16string(5000, u'='));
  add("NUL names", mark + std::u16string(u"\0\0\0=\"x\"\r\n", 9));
  add("NUL texts", mark + std::u16string(u"BUTTON_PLAY=\"\0\0\"\r\n", 18));
  add("lone surrogates", mark + u"TXT_NAME=\"" + std::u16string(1, char16_t(0xD800)) + u"x" +
                             std::u16string(1, char16_t(0xDC00)) + u"\"\r\n");
  add("high bytes in names", mark + u"\u0142\u0143\u4142=\"x\"\r\n");
  add("blank lines", mark + std::u16string(100000, u'\n'));
  cases.push_back({"an odd byte", valid + "X"});
  cases.push_back({"one byte", "\xFF"});
  cases.push_back({"the mark's first byte", valid.substr(0, 1)});
  cases.push_back({"4 MB of zeros", std::string(size_t(4) << 20, '\0')});
  cases.push_back({"4 MB and one byte", utf16(mark) + std::string((size_t(4) << 20) - 1, 'a')});
  cases.push_back({"8 MB of lines", [] {
                     std::string s = "\xFF\xFE";
                     std::string line = utf16(u"BUTTON_PLAY=\"again\"\r\n");
                     while (s.size() < (size_t(8) << 20))
                       s += line;
                     return s;
                   }()});
  return cases;
}

// The texts are applied to the scene of the small menu script, from a file
// of their own, as the game reads them.
TEST(MenuTextCorpus, DamagedTextFilesStayWithinTheirBounds) {
  std::vector<Case> cases = damagedTexts();
  ASSERT_GT(cases.size(), 500u);
  std::string script = sceneScriptText("every_function.lub");
  auto file = [](size_t i) { return scratchPath(("damaged_" + std::to_string(i) + ".txt").c_str()); };
  for (size_t i = 0; i < cases.size(); i++)
    if (chosen(cases[i])) {
      std::ofstream out(file(i), std::ios::binary);
      out << cases[i].bytes;
    }
  runCorpus("damaged menu text files", cases, file, [&](size_t i) {
    GameLikeScene game;
    testing::internal::CaptureStderr();
    runMenuScriptText(game.scene, script.data(), script.size(), "menu.lub");
    testing::internal::GetCapturedStderr();
    loadMenuTexts(game.scene, file(i).c_str());
    game.scene.sortNodes();
    game.play();
  });
  for (size_t i = 0; i < cases.size(); i++)
    remove(file(i).c_str());
}

// Paths that are no regular file are refused, named, before anything
// reads them (a pipe would block, a device never end).
TEST(MenuTextCorpus, PathsThatAreNoRegularFileAreRefused) {
  std::string pipePath = scratchPath("menu_pipe");
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  std::string folder = scratchPath("");
  std::vector<std::string> paths = {pipePath, "/dev/zero", folder};
  std::vector<IsolatedRun> runs = runIsolated(
      paths.size(),
      [&](size_t i) {
        HeadlessScene scene;
        loadMenuScript(scene, paths[i].c_str(), paths[i].c_str());
      },
      3, 1, 10);
  for (size_t i = 0; i < paths.size(); i++) {
    const std::string &path = paths[i];
    EXPECT_EQ(boundsProblem(runs[i], path), "") << path;
    EXPECT_NE(runs[i].messages.find("Menu script \"" + path + "\" is not a regular file: not run\n"),
              std::string::npos)
        << runs[i].messages;
    EXPECT_NE(runs[i].messages.find("Menu texts \"" + path + "\" is not a regular file: no texts read\n"),
              std::string::npos)
        << runs[i].messages;
  }
  remove(pipePath.c_str());
}

}  // namespace
