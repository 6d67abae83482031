// The menu script against a recording stand-in of the binding, with the
// texts of menu.txt and the sizes of the models and of the rendered texts:
// every widget the game reaches exists with its kind, every message the
// game waits for is stored, every text widget has a text that fits, and
// nothing overlaps.
#include <SDL/SDL_ttf.h>
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>

#include "data_set.h"
#include "game_names.h"
#include "script_recorder.h"

namespace {

// menu.txt as the loader reads it: name -> texts in file order.
std::map<std::string, std::vector<std::u16string>> readMenuTexts(const std::string &path) {
  std::string bytes = readFile(path);
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  std::map<std::string, std::vector<std::u16string>> out;
  size_t p = 0;
  while (p < units.size()) {
    p++;  // the mark, or the LF of the line before
    std::string name;
    while (p < units.size() && units[p] != u'=')
      name.push_back(static_cast<char>(units[p++] & 0xff));
    p += 2;  // '=' and the opening quote
    std::u16string text;
    while (p < units.size() && units[p] != u'"')
      text.push_back(units[p++]);
    if (p >= units.size())
      break;
    p += 2;  // closing quote and CR
    out[name].push_back(text);
  }
  return out;
}

std::string toUtf8(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
      out.push_back(static_cast<char>(0xe0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
  }
  return out;
}

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool inside(const Rect &o, float margin = 0) const {
    return x0 >= o.x0 + margin && x1 <= o.x1 - margin && y0 >= o.y0 + margin && y1 <= o.y1 - margin;
  }
  bool overlaps(const Rect &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::string describe(const std::string &name, const Rect &r) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%s (%.0f..%.0f, %.0f..%.0f)", name.c_str(), r.x0, r.x1, r.y0, r.y1);
  return buffer;
}

class MenuScript : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(dataDir().empty()) << "the generator failed";
    record = new ScriptRecord(runMenuScript(dataDir() + "/menu.lub"));
    texts = new std::map<std::string, std::vector<std::u16string>>(readMenuTexts(dataDir() + "/menu.txt"));
  }
  static void TearDownTestSuite() {
    delete record;
    delete texts;
  }

  // A path of the script (./data/...) in the generated folder.
  static std::string file(const std::string &scriptPath) {
    const std::string prefix = "./data/";
    return scriptPath.compare(0, prefix.size(), prefix) == 0
               ? dataDir() + "/" + scriptPath.substr(prefix.size())
               : scriptPath;
  }

  // A node's position once the game has placed it on the 1024 x 768
  // screen: some widgets it moves from an 800 x 600 layout (anchored to the
  // nearer edge, or scaled), the main menu it stacks, and the total it
  // moves under the used columns (here five).
  static void placed(const RecordedNode &n, float &x, float &y) {
    x = n.position[0];
    y = n.position[1];
    static const std::set<std::string> anchored = {"MENU_GRID", "GRAPH_PHOTO_INTER", "TXT_NAME_INTER",
                                                   "GRAPH_AUTOMATIC"};
    static const std::set<std::string> scaled = {"GRAPH_NBSHOOT_INTER", "TXT_NBSHOOT_INTER", "BUT_NXTSHOOT",
                                                 "GRA_NXTSHOOTN", "GRA_NXTSHOOTO"};
    static const std::map<std::string, float> stacked = {
        {"PLAY", 125}, {"RULE", 25}, {"OPTION", -25}, {"CREDIT", -75}, {"QUIT", -125}};
    if (anchored.count(n.name)) {
      x += x > 0 ? 112 : -112;
      y += y > 0 ? 84 : -84;
    } else if (scaled.count(n.name)) {
      x *= 0.0025f * 512;
      y *= 0.0033333334f * 384;
    } else if (n.name == "TXT_TOTAL") {
      x = 20 * 5 - 36;
    }
    for (const auto &[key, gy] : stacked)
      if (n.name == "BUTTON_" + key || n.name == "TXT_" + key + "_N" || n.name == "TXT_" + key + "_O")
        y = gy;
  }

  static void worldPosition(const RecordedNode &n, float &x, float &y) {
    placed(n, x, y);
    for (const RecordedNode *f = record->find(n.father); f; f = record->find(f->father)) {
      float fx, fy;
      placed(*f, fx, fy);
      x += fx;
      y += fy;
    }
  }

  // The first node under MENU or GAME that holds n: the menu it belongs to.
  static std::string menuOf(const RecordedNode &n) {
    const RecordedNode *m = &n;
    while (m && record->find(m->father) && record->find(m->father)->father != "")
      m = record->find(m->father);
    return m ? m->name : "";
  }

  // The model's extents in game units (x, y of the plane the widgets lie in).
  static bool modelRect(const RecordedNode &n, Rect &r) {
    if (n.mesh.empty())
      return false;
    static std::map<std::string, Rect> cache;
    auto it = cache.find(n.mesh);
    if (it == cache.end()) {
      Lib3dsFile *f = lib3ds_file_load(file(n.mesh).c_str());
      if (!f || !f->meshes)
        return false;
      Rect e{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
      for (Lib3dsDword i = 0; i < f->meshes->points; i++) {
        const float *p = f->meshes->pointL[i].pos;
        e.x0 = std::min(e.x0, p[0]);
        e.x1 = std::max(e.x1, p[0]);
        e.y0 = std::min(e.y0, p[2]);  // game y is the file's z
        e.y1 = std::max(e.y1, p[2]);
      }
      lib3ds_file_free(f);
      it = cache.emplace(n.mesh, e).first;
    }
    float x, y;
    worldPosition(n, x, y);
    r = Rect{it->second.x0 + x, it->second.y0 + y, it->second.x1 + x, it->second.y1 + y};
    return true;
  }

  static ScriptRecord *record;
  static std::map<std::string, std::vector<std::u16string>> *texts;
};

ScriptRecord *MenuScript::record = nullptr;
std::map<std::string, std::vector<std::u16string>> *MenuScript::texts = nullptr;

TEST_F(MenuScript, RunsWithoutTheStandardLibraryAndEveryCallMeansSomething) {
  EXPECT_EQ(record->error, "");
  for (const std::string &p : record->problems) {
    ADD_FAILURE() << p;
  }
  ASSERT_FALSE(record->nodes.empty());
  EXPECT_EQ(record->nodes[0].kind, "Camera") << "the camera must be node 1";
}

TEST_F(MenuScript, CreatesEveryWidgetTheGameReachesWithItsKind) {
  std::vector<std::pair<std::string, std::string>> names = gameNames();
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(), [](auto &n) { return n.first.rfind("TXT_COL", 0) == 0; }),
      90);
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(), [](auto &n) { return n.first.rfind("BUT_COL", 0) == 0; }),
      65);
  for (const auto &[name, kind] : names) {
    const RecordedNode *n = record->find(name);
    if (!n) {
      ADD_FAILURE() << name << " is not created";
      continue;
    }
    if (!kind.empty()) {
      EXPECT_EQ(n->kind, kind) << name;
    }
  }
}

TEST_F(MenuScript, StoresEveryPressTheGameActsOn) {
  for (const std::string &name : storedNames()) {
    bool found = false;
    for (const RecordedBinding &b : record->bindings)
      found = found || (b.action == "ACTION_STORE" && b.event == "EVENT_STATE_PRESS" && b.stored == name);
    EXPECT_TRUE(found) << "no ACTION_STORE binding for " << name;
  }
  // Stored names that the game acts on are stored once: a second binding
  // would act twice.
  std::map<std::string, int> count;
  for (const RecordedBinding &b : record->bindings)
    if (b.action == "ACTION_STORE")
      count[b.stored]++;
  for (const auto &[name, n] : count) {
    EXPECT_EQ(n, 1) << name;
  }
}

TEST_F(MenuScript, OptionsHaveTheChoicesTheGameSelects) {
  const std::map<std::string, size_t> choices = {
      {"TXT_RESOLUTION_N", 3}, {"TXT_RESOLUTION_O", 3},  {"TXT_MUSIC_N", 2},
      {"TXT_MUSIC_O", 2},      {"TXT_SOUND_N", 2},       {"TXT_SOUND_O", 2},
      {"TXT_USECOEFF_N", 2},   {"TXT_NBSHOOT_INTER", 4}, {"GRAPH_INTERF_TEXT", 4}};
  std::map<std::string, size_t> all = choices;
  for (int k = 1; k <= 6; k++)
    all["OPT_PLAYER" + std::to_string(k)] = 2;
  for (int c = 1; c <= 5; c++) {
    all["OPT_SUBCOL" + std::to_string(c)] = 5;
    all["OPT_COL" + std::to_string(c)] = 5;
    all["SUB_COL" + std::to_string(c)] = 6;  // selected with kind + 1
  }
  for (const auto &[name, n] : all) {
    EXPECT_EQ((*texts)[name].size(), n) << name;
  }
}

TEST_F(MenuScript, EveryTextWidgetHasATextAndEveryTextAWidget) {
  for (const RecordedNode &n : record->nodes)
    if (n.kind == "Text" || n.kind == "Option") {
      EXPECT_FALSE((*texts)[n.name].empty()) << n.name << " gets no text from menu.txt";
    }
  for (const auto &[name, list] : *texts) {
    EXPECT_NE(record->find(name), nullptr)
        << "menu.txt names " << name << ", which the script does not create";
    for (const std::u16string &t : list) {
      EXPECT_FALSE(t.empty()) << name;
      EXPECT_LE(t.size(), 63u) << name;
    }
  }
}

TEST_F(MenuScript, EveryFileItNamesExists) {
  for (const RecordedFont &f : record->fonts) {
    EXPECT_FALSE(readFile(file(f.file)).empty()) << f.file;
  }
  for (const RecordedNode &n : record->nodes) {
    if (!n.mesh.empty()) {
      EXPECT_FALSE(readFile(file(n.mesh)).empty()) << n.name << ": " << n.mesh;
    }
    for (const std::string &t : n.textures) {
      std::string path = t.substr(0, t.find('@'));
      EXPECT_FALSE(readFile(file(path)).empty()) << n.name << ": " << path;
    }
  }
}

// Rendered sizes of the texts, from the font the script loads.
class TextSizes {
public:
  explicit TextSizes(const ScriptRecord &r, const std::string &fontPath) {
    TTF_Init();
    for (const RecordedFont &f : r.fonts) {
      TTF_Font *font = TTF_OpenFont(fontPath.c_str(), f.size);
      if (font && f.style == "BOLD")
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
      fonts.push_back(font);
    }
  }
  ~TextSizes() {
    for (TTF_Font *f : fonts)
      if (f)
        TTF_CloseFont(f);
    TTF_Quit();
  }
  bool size(int font, const std::string &text, int &w, int &h) const {
    if (font < 0 || font >= static_cast<int>(fonts.size()) || !fonts[font])
      return false;
    return TTF_SizeUTF8(fonts[font], text.c_str(), &w, &h) == 0;
  }

private:
  std::vector<TTF_Font *> fonts;
};

TEST_F(MenuScript, LayoutFitsTheScreenTextsFitTheirPlatesAndNothingOverlaps) {
  TextSizes sizes(*record, dataDir() + "/font.ttf");
  const Rect screen{-512, -384, 512, 384};
  // Longest texts the game writes into its text fields.
  auto gameText = [](const std::string &name) -> std::string {
    if (name.rfind("TXT_COL", 0) == 0)
      return "100";
    if (name == "TXT_TOTAL" || name.rfind("TXT_SCOREPLAYER", 0) == 0)
      return "2400";
    return "Christina";  // names: nine characters
  };

  struct Item {
    std::string name, menu;
    Rect rect;
    bool plate;  // a model (clickable or a picture), else a text
  };
  std::vector<Item> items;
  for (const RecordedNode &n : record->nodes) {
    Rect r;
    if (n.kind == "Camera" || n.kind == "Light" || n.kind == "Null")
      continue;
    std::string menu = menuOf(n);
    if (modelRect(n, r)) {
      items.push_back({n.name, menu, r, true});
      EXPECT_TRUE(r.inside(screen)) << describe(n.name, r) << " leaves the screen";
    }
    std::vector<std::string> strings;
    for (const std::u16string &t : (*texts)[n.name])
      strings.push_back(toUtf8(t));
    if (n.kind == "Text")
      strings.push_back(gameText(n.name));
    int widest = 0, height = 0;
    for (const std::string &s : strings) {
      int w, h;
      if (s != " " && sizes.size(n.font, s, w, h)) {
        widest = std::max(widest, w);
        height = std::max(height, h);
      }
    }
    if (widest == 0)
      continue;
    float x, y;
    worldPosition(n, x, y);
    Rect t{x - widest / 2.0f, y - height / 2.0f, x + widest / 2.0f, y + height / 2.0f};
    EXPECT_TRUE(t.inside(screen)) << describe(n.name, t) << " leaves the screen";
    items.push_back({n.name, menu, t, false});
  }
  // A text lies on a plate when its centre does; it must fit inside with a
  // margin of two units. Clickable plates of one menu never overlap; texts of one menu
  // never overlap (the two labels of one button alternate).
  auto pairOfLabels = [](const std::string &a, const std::string &b) {
    return a.size() == b.size() && a.substr(0, a.size() - 1) == b.substr(0, b.size() - 1);
  };
  // Pictures behind other widgets (panels, portraits, the grid's paper).
  auto isBackdrop = [](const std::string &name) {
    return name.rfind("GRA_", 0) == 0 || name.rfind("GRAPH_", 0) == 0 || name.rfind("GRID_MAINCOL", 0) == 0;
  };
  for (const Item &t : items) {
    if (t.plate)
      continue;
    float cx = (t.rect.x0 + t.rect.x1) / 2, cy = (t.rect.y0 + t.rect.y1) / 2;
    for (const Item &p : items)
      if (p.plate && p.menu == t.menu && !isBackdrop(p.name) && cx > p.rect.x0 && cx < p.rect.x1 &&
          cy > p.rect.y0 && cy < p.rect.y1) {
        EXPECT_TRUE(t.rect.inside(p.rect, 2))
            << describe(t.name, t.rect) << " does not fit " << describe(p.name, p.rect);
      }
  }
  for (size_t i = 0; i < items.size(); i++)
    for (size_t j = i + 1; j < items.size(); j++) {
      const Item &a = items[i], &b = items[j];
      if (a.menu != b.menu || a.plate != b.plate || pairOfLabels(a.name, b.name))
        continue;
      if (a.plate && (isBackdrop(a.name) || isBackdrop(b.name)))
        continue;
      EXPECT_FALSE(a.rect.overlaps(b.rect))
          << describe(a.name, a.rect) << " overlaps " << describe(b.name, b.rect);
    }
}

}  // namespace
