-- The menus and the in-game panels of 3D Quorvel Tavelorn.
--
-- The screen is a virtual 1024 x 768 space with its origin in the middle,
-- x to the right, y upwards; the camera looks along -z, so a smaller z is
-- farther away and is drawn first. The texts of the nodes are in menu.txt.
--
-- The script runs without the standard library: only the menu functions,
-- local helpers and plain arithmetic are used, and every name is built from
-- whole numbers so that none reads like "2.0".

local DIR = "./data/menu/"
local FONT = "./data/font.ttf"

-- Fonts, in the order they are loaded (the index is the font number).
local GOLD, BRIGHT, IVORY, INK, TITLE, SMALL, BRIGHT_SMALL, INK_SMALL = 0, 1, 2, 3, 4, 5, 6, 7

-- Depths: backdrops behind plates, plates behind their hit areas.
local Z_PANEL, Z_CARD, Z_PLATE, Z_TOP = -60, -40, -20, -10

-- Animations hold their last key for this long (an hour).
local HOLD = 3600000

local function at(x, y, z)
  setPosition(x, y, z)
end

local function group(name, father, x, y)
  createNull(name)
  if father then setFather(father) end
  at(x, y, 0)
end

local function graphic(name, father, model, texture, x, y, z)
  createGraphic(name)
  setFather(father)
  loadMesh(DIR .. model .. ".3ds")
  if texture then setTexture(DIR .. texture .. ".png") end
  at(x, y, z)
end

-- A backdrop: its own model and picture of the given name.
local function panel(name, father, art, x, y)
  graphic(name, father, art, art, x, y, Z_PANEL)
end

-- A static label: an option without a model, so it takes no clicks; its
-- text (its one choice) comes from menu.txt.
local function label(name, father, font, x, y, z)
  createOption(name)
  setFather(father)
  setFont(font)
  at(x, y, z or Z_TOP)
end

-- A text field the game writes into (or the player types in); chars - 1
-- characters fit.
local function text(name, father, font, x, y, chars)
  createText(name)
  setFather(father)
  setFont(font)
  setNbChar(chars)
  at(x, y, Z_TOP)
end

local function option(name, father, font, x, y)
  createOption(name)
  setFather(father)
  setFont(font)
  at(x, y, Z_TOP)
end

-- Scale of both axes from one size to another over ms milliseconds.
local function scaleAnimation(name, node, from, to, ms)
  setAnimation(name, 1, HOLD, 0)
  animate(node)
  setCurve("SCALE_X", 2)
  addKeyFrame(0, "SCALE_X", from, "LINEAR")
  addKeyFrame(ms, "SCALE_X", to, "SMOOTH")
  setCurve("SCALE_Y", 2)
  addKeyFrame(0, "SCALE_Y", from, "LINEAR")
  addKeyFrame(ms, "SCALE_Y", to, "SMOOTH")
  endAnim()
end

-- A flash of the node's colour, from dim back to white.
local function flashAnimation(name, node, ms)
  setAnimation(name, 1, HOLD, 0)
  animate(node)
  local channels = {"COLOR_R", "COLOR_G", "COLOR_B"}
  for i = 1, #channels do
    setCurve(channels[i], 2)
  end
  for i = 1, #channels do
    addKeyFrame(0, channels[i], 0.55, "LINEAR")
    addKeyFrame(ms, channels[i], 1, "LINEAR")
  end
  endAnim()
end

-- Buttons grow a little under the mouse and flash when pressed. Each start
-- opens a playing group of its own (group 0), so the latest one wins.
local function liven(name, grow)
  scaleAnimation(name .. "_GROW", name, 1, grow, 120)
  scaleAnimation(name .. "_REST", name, grow, 1, 160)
  flashAnimation(name .. "_FLASH", name, 220)
  catchEvent("EVENT_STATE_OVER", name)
  loadAction("ACTION_ANIM", name .. "_GROW", 0)
  catchEvent("EVENT_STATE_NORMAL", name)
  loadAction("ACTION_ANIM", name .. "_REST", 0)
  catchEvent("EVENT_STATE_PRESS", name)
  loadAction("ACTION_ANIM", name .. "_FLASH", 0)
end

-- A push button on a plate model with its three state pictures.
local function button(name, father, plate, x, y, font)
  createButton(name)
  setFather(father)
  loadMesh(DIR .. plate .. ".3ds")
  setTexture(DIR .. plate .. "_n.png", "ID_BUTTON_NORMAL")
  setTexture(DIR .. plate .. "_o.png", "ID_BUTTON_OVER")
  setTexture(DIR .. plate .. "_p.png", "ID_BUTTON_PRESS")
  setFont(font)
  at(x, y, Z_PLATE)
  liven(name, 1.06)
end

-- An invisible button: a clear picture on a model, only to catch clicks.
local function hitArea(name, father, model, x, y)
  createButton(name)
  setFather(father)
  loadMesh(DIR .. model .. ".3ds")
  setTexture(DIR .. "clear.png", "ID_BUTTON_NORMAL")
  at(x, y, Z_TOP)
end

-- The game acts on the name of the node whose press is stored.
local function store(name)
  catchEvent("EVENT_STATE_PRESS", name)
  loadAction("ACTION_STORE", name)
end

-- A press that hides one menu and shows another.
local function switchMenus(name, from, to)
  catchEvent("EVENT_STATE_PRESS", name)
  loadAction("ACTION_INVISIBLE", from)
  loadAction("ACTION_VISIBLE", to)
end

-- Two labels on one button: the bright one while the mouse is over it.
local function swapLabels(name, normal, over)
  catchEvent("EVENT_STATE_OVER", name)
  loadAction("ACTION_VISIBLE", over)
  loadAction("ACTION_INVISIBLE", normal)
  catchEvent("EVENT_STATE_NORMAL", name)
  loadAction("ACTION_VISIBLE", normal)
  loadAction("ACTION_INVISIBLE", over)
  catchEvent("EVENT_BEGIN")
  loadAction("ACTION_INVISIBLE", over)
end

local function hideAtStart(name)
  catchEvent("EVENT_BEGIN")
  loadAction("ACTION_INVISIBLE", name)
end

------------------------------------------------------------------------------
-- Camera, lights and fonts

createCamera("CAMERA", 1, 2000, 1, 1024, 768)
at(0, 0, 500)

-- One light in front and one behind, so that flat plates are lit whichever
-- way their normals face.
createLight("LIGHT_FRONT", 0, 0, 100000)
at(0, 0, 1000)
setColor(0.75, 0.75, 0.72, 1)
createLight("LIGHT_BACK", 1, 0, 100000)
at(0, 0, -1000)
setColor(0.75, 0.75, 0.72, 1)

loadFont(FONT, 28, 0.80, 0.56, 0.18, 1.00, 0.92, 0.60, 0.08, 0.05, 0.02, 2, -2, 1, "NORMAL")
loadFont(FONT, 28, 1.00, 0.88, 0.55, 1.00, 1.00, 0.92, 0.25, 0.10, 0.02, 2, -2, 1, "BOLD")
loadFont(FONT, 20, 0.86, 0.80, 0.66, 1.00, 0.98, 0.90, 0.05, 0.04, 0.02, 1, -1, 1, "NORMAL")
loadFont(FONT, 15, 0.14, 0.09, 0.05, 0.24, 0.16, 0.09, 0.00, 0.00, 0.00, 0, 0, 1, "NORMAL")
loadFont(FONT, 44, 0.78, 0.50, 0.12, 1.00, 0.90, 0.52, 0.06, 0.03, 0.01, 3, -3, 1, "BOLD")
loadFont(FONT, 17, 0.86, 0.80, 0.66, 1.00, 0.98, 0.90, 0.05, 0.04, 0.02, 1, -1, 1, "NORMAL")
loadFont(FONT, 20, 1.00, 0.88, 0.55, 1.00, 1.00, 0.92, 0.25, 0.10, 0.02, 1, -1, 1, "BOLD")
loadFont(FONT, 12, 0.14, 0.09, 0.05, 0.24, 0.16, 0.09, 0.00, 0.00, 0.00, 0, 0, 1, "NORMAL")

------------------------------------------------------------------------------
-- Menus

group("MENU", nil, 0, 0)

-- Main menu. The game sets the vertical positions of its buttons and labels.
group("MENU_MAIN", "MENU", 0, 0)
panel("GRA_MAIN_PANEL", "MENU_MAIN", "panel_main", 0, -5)
label("TXT_MAIN_TITLE", "MENU_MAIN", TITLE, 0, 230)
local mainButtons = {"PLAY", "RULE", "OPTION", "CREDIT", "QUIT"}
local mainHeights = {125, 25, -25, -75, -125}
for i = 1, #mainButtons do
  local key = mainButtons[i]
  button("BUTTON_" .. key, "MENU_MAIN", "plate_main", 0, mainHeights[i], GOLD)
  label("TXT_" .. key .. "_N", "MENU_MAIN", GOLD, 0, mainHeights[i])
  label("TXT_" .. key .. "_O", "MENU_MAIN", BRIGHT, 0, mainHeights[i])
  swapLabels("BUTTON_" .. key, "TXT_" .. key .. "_N", "TXT_" .. key .. "_O")
end
store("BUTTON_RULE")
store("BUTTON_CREDIT")

-- Options: each row is a button with two option labels whose choices the
-- game selects.
group("MENU_OPTION", "MENU", 0, 0)
panel("GRA_OPTION_PANEL", "MENU_OPTION", "panel_option", 0, 20)
label("TXT_OPTION_TITLE", "MENU_OPTION", TITLE, 0, 190)
local optionRows = {"RESOLUTION", "MUSIC", "SOUND"}
local optionHeights = {100, 30, -40}
for i = 1, #optionRows do
  local key = optionRows[i]
  button("BUTTON_" .. key, "MENU_OPTION", "plate_wide", 0, optionHeights[i], GOLD)
  option("TXT_" .. key .. "_N", "MENU_OPTION", GOLD, 0, optionHeights[i])
  option("TXT_" .. key .. "_O", "MENU_OPTION", BRIGHT, 0, optionHeights[i])
  swapLabels("BUTTON_" .. key, "TXT_" .. key .. "_N", "TXT_" .. key .. "_O")
  store("BUTTON_" .. key)
end
button("BUTTON_OPTIONTOMAIN", "MENU_OPTION", "plate_medium", 0, -140, GOLD)
store("BUTTON_OPTIONTOMAIN")

-- New game: player and column counts, six player cards, five column kinds,
-- the coefficient switch and the start.
group("MENU_PLAYER", "MENU", 0, 0)
panel("GRA_PLAYER_PANEL", "MENU_PLAYER", "panel_player", 0, 0)
label("TXT_PLAYER_TITLE", "MENU_PLAYER", TITLE, 0, 322)
label("TXT_NBPLAYER_LABEL", "MENU_PLAYER", IVORY, -330, 265)
createButton("BUTTON_NBPLAYER")
setFather("MENU_PLAYER")
loadMesh(DIR .. "plate_count.3ds")
at(-230, 265, Z_PLATE)
liven("BUTTON_NBPLAYER", 1.1)
store("BUTTON_NBPLAYER")
label("TXT_NBCOL_LABEL", "MENU_PLAYER", IVORY, 170, 265)
createButton("BUTTON_NBCOL")
setFather("MENU_PLAYER")
loadMesh(DIR .. "plate_count.3ds")
at(270, 265, Z_PLATE)
liven("BUTTON_NBCOL", 1.1)
store("BUTTON_NBCOL")

for k = 1, 6 do
  local sub = "SUB_PLAYER" .. k
  -- The game sets the x positions by the number of players; these are
  -- those for six.
  local row = 130
  if k > 3 then row = -55 end
  group(sub, "MENU_PLAYER", -240 + 240 * ((k - 1) % 3), row)
  graphic("GRA_PLAYER_CARD" .. k, sub, "panel_card", "panel_card", 0, 0, Z_CARD)
  label("TXT_PLAYER_LABEL" .. k, sub, SMALL, 0, 70)
  graphic("GRAPH_PHOTO" .. k, sub, "photo_64", nil, -62, 26, Z_PLATE)
  hitArea("BUTTON_PHOTO" .. k, sub, "photo_64", -62, 26)
  -- The portrait itself is a picture and takes no clicks: its button's
  -- press is stored under the portrait's name.
  catchEvent("EVENT_STATE_PRESS", "BUTTON_PHOTO" .. k)
  catchEvent("EVENT_NAME_ONLY", "GRAPH_PHOTO" .. k)
  loadAction("ACTION_STORE", "GRAPH_PHOTO" .. k)
  button("BUTTON_CONTROL" .. k, sub, "plate_control", 40, 26, IVORY)
  option("OPT_PLAYER" .. k, sub, IVORY, 40, 26)
  store("BUTTON_CONTROL" .. k)
  button("BUTTON_PLAYER" .. k, sub, "plate_name", 0, -48, IVORY)
  text("TXT_PLAYER" .. k, sub, IVORY, 0, -48, 10)
  store("BUTTON_PLAYER" .. k)
end

for k = 1, 5 do
  local sub = "SUB_COL" .. k
  option(sub, "MENU_PLAYER", SMALL, -376 + 188 * (k - 1), -182)
  button("BUT_SUBCOL" .. k, sub, "plate_kind", 0, -48, IVORY)
  option("OPT_SUBCOL" .. k, sub, IVORY, 0, -48)
  store("BUT_SUBCOL" .. k)
end

button("BUT_USECOEFF", "MENU_PLAYER", "plate_coeff", -300, -310, IVORY)
option("TXT_USECOEFF_N", "MENU_PLAYER", IVORY, -300, -310)
store("BUT_USECOEFF")
button("BUTTON_PLAYERTOMAIN", "MENU_PLAYER", "plate_medium", 80, -310, GOLD)
button("BUTTON_TOGAME", "MENU_PLAYER", "plate_medium", 330, -310, GOLD)
store("BUTTON_TOGAME")

-- Credits: the game closes them on a click or Escape.
group("MENU_CREDIT", "MENU", 0, 0)
panel("GRA_CREDIT_PANEL", "MENU_CREDIT", "panel_credit", 0, 0)
label("TXT_CREDIT_TITLE", "MENU_CREDIT", TITLE, 0, 180)
for i = 1, 7 do
  local font = IVORY
  if i % 2 == 1 then font = GOLD end
  label("TXT_CREDIT_LINE" .. i, "MENU_CREDIT", font, 0, 120 - 42 * (i - 1))
end
label("TXT_CREDIT_HINT", "MENU_CREDIT", SMALL, 0, -195)

-- Quit confirmation.
group("MENU_SURETOQUIT", "MENU", 0, 0)
panel("GRA_QUIT_PANEL", "MENU_SURETOQUIT", "panel_quit", 0, 0)
label("TXT_QUIT_QUESTION", "MENU_SURETOQUIT", GOLD, 0, 50)
button("BUTTON_YES", "MENU_SURETOQUIT", "plate_medium", -120, -40, GOLD)
store("BUTTON_YES")
button("BUTTON_NO", "MENU_SURETOQUIT", "plate_medium", 120, -40, GOLD)
store("BUTTON_NO")

-- Pause.
group("MENU_PAUSE", "MENU", 0, 0)
panel("GRA_PAUSE_PANEL", "MENU_PAUSE", "panel_pause", 0, 0)
label("TXT_PAUSE_TITLE", "MENU_PAUSE", GOLD, 0, 90)
button("BUT_PAUSE_RETURN", "MENU_PAUSE", "plate_medium", 0, 10, GOLD)
store("BUT_PAUSE_RETURN")
button("BUTTON_PAUSE_QUIT", "MENU_PAUSE", "plate_medium", 0, -70, GOLD)
-- The game keeps the pause menu to come back to when the quit is not
-- confirmed.
store("BUTTON_PAUSE_QUIT")
-- Back in the game the game hides the whole MENU group; one frame later
-- this shows it again (with every menu in it hidden), so the results and
-- the main menu can appear in it when the game ends.
setAnimation("MENU_BACK", 1, HOLD, 0)
animate("MENU")
setCurve("COLOR_A", 1)
addKeyFrame(0, "COLOR_A", 1, "CONSTANT")
endAnim()
catchEvent("EVENT_STATE_PRESS", "BUT_PAUSE_RETURN")
loadAction("ACTION_INVISIBLE", "MENU_PAUSE")
loadAction("ACTION_ANIM", "MENU_BACK", 0)
catchEvent("EVENT_ANIM_BEGIN", "MENU_BACK")
loadAction("ACTION_VISIBLE", "MENU")
loadAction("ACTION_ACTIVE", "MENU")

-- Results, in player order.
group("MENU_ENDGAME", "MENU", 0, 0)
panel("GRA_END_PANEL", "MENU_ENDGAME", "panel_end", 0, 0)
label("TXT_END_TITLE", "MENU_ENDGAME", TITLE, 0, 205)
for k = 1, 6 do
  local y = 140 - 46 * (k - 1)
  text("TXT_RESPLAYER" .. k, "MENU_ENDGAME", IVORY, -110, y, 10)
  text("TXT_SCOREPLAYER" .. k, "MENU_ENDGAME", GOLD, 150, y, 10)
end
button("BUTTON_ENDGAME_OK", "MENU_ENDGAME", "plate_medium", 0, -190, GOLD)

------------------------------------------------------------------------------
-- In game

group("GAME", nil, 0, 0)

-- The score grid, laid out for 800 x 600 from its top left corner; the
-- game moves it to the corner of the real screen. Rows from the top: the
-- coefficient, the six faces, upper total and bonus, the seven lower
-- categories, lower total, the coefficient again and the player's total.
group("MENU_GRID", "GAME", -390, 290)  -- at (-502, 374) once the game anchors it
local slots = {"COEF1", "1", "2", "3", "4", "5", "6", "TOT1", "BON1",
  "MINI", "MAXI", "FULL", "CARRE", "SUITE", "EIGHT", "PENTAL", "TOT2", "COEF2"}
local categories = {"1", "2", "3", "4", "5", "6", "MINI", "MAXI", "FULL", "CARRE", "SUITE", "EIGHT", "PENTAL"}
local ROW = 26
local HEAD = 30
local LABELS = 130
local CELL = 40
local function rowY(r)
  return -HEAD - ROW // 2 - ROW * r
end
local columnMiddle = rowY(0) - ROW * #slots // 2

graphic("GRA_GRID_LABELS", "MENU_GRID", "grid_labels", "grid_labels", LABELS // 2,
  -(HEAD + ROW * (#slots + 1)) // 2, Z_PANEL)
for r = 1, #slots do
  label("GRID_LABEL_" .. slots[r], "MENU_GRID", INK, LABELS // 2, rowY(r - 1))
end
label("GRID_LABEL_TOTAL", "MENU_GRID", INK, LABELS // 2, rowY(#slots))

for c = 1, 5 do
  local column = "GRID_MAINCOL" .. c
  graphic(column, "MENU_GRID", "grid_column", "grid_column", LABELS + CELL // 2 + CELL * (c - 1),
    columnMiddle, Z_CARD)
  graphic("GRID_COL" .. c, column, "grid_head", "grid_head", 0, -HEAD // 2 - columnMiddle, 10)
  -- In front of its header (a larger z), as the header is in front of
  -- the column.
  label("OPT_COL" .. c, column, INK_SMALL, 0, -HEAD // 2 - columnMiddle, 25)
  for r = 1, #slots do
    text("TXT_COL" .. c .. "_" .. slots[r], column, INK, 0, rowY(r - 1) - columnMiddle, 6)
  end
  for r = 1, #categories do
    local name = "BUT_COL" .. c .. "_" .. categories[r]
    local y = 0
    for s = 1, #slots do
      if slots[s] == categories[r] then y = rowY(s - 1) - columnMiddle end
    end
    createButton(name)
    setFather(column)
    loadMesh(DIR .. "cell.3ds")
    setTexture(DIR .. "cell_n.png", "ID_BUTTON_NORMAL")
    setTexture(DIR .. "cell_o.png", "ID_BUTTON_OVER")
    setTexture(DIR .. "cell_p.png", "ID_BUTTON_PRESS")
    at(0, y, 20)
    liven(name, 1.12)
    store(name)
  end
end

-- The total moves right by half a column for each used column, so it
-- stays under the middle of the used columns.
group("GRID_TOTAL_ROW", "MENU_GRID", LABELS + CELL // 2 + 16, rowY(#slots))
text("TXT_TOTAL", "GRID_TOTAL_ROW", INK, -16, 0, 8)

-- The game moves some widgets from an 800 x 600 layout to the 1024 x 768
-- screen: away from the middle by 112 and 84 (anchored), or by a factor of
-- 1.28 (scaled). These give the layout position of a final one.
local function anchoredX(x) if x > 0 then return x - 112 else return x + 112 end end
local function anchoredY(y) if y > 0 then return y - 84 else return y + 84 end end
local function scaled(v) return v / 1.28 end

-- The panel of the current player, right of the table.
local PANEL_X = 425
group("MENU_INTERFACE", "GAME", 0, 0)
panel("GRA_INTER_PANEL", "MENU_INTERFACE", "panel_inter", PANEL_X, 210)
graphic("GRAPH_PHOTO_INTER", "MENU_INTERFACE", "photo_80", nil, anchoredX(PANEL_X), anchoredY(310), Z_PLATE)
text("TXT_NAME_INTER", "MENU_INTERFACE", IVORY, anchoredX(PANEL_X), anchoredY(252), 10)
graphic("GRAPH_NBSHOOT_INTER", "MENU_INTERFACE", "icon_throws", "icon_throws", scaled(PANEL_X), scaled(196), Z_PLATE)
option("TXT_NBSHOOT_INTER", "MENU_INTERFACE", SMALL, scaled(PANEL_X), scaled(156))
graphic("GRA_NXTSHOOTN", "MENU_INTERFACE", "plate_throw", "plate_throw_n", scaled(PANEL_X), scaled(100), Z_PLATE)
setFont(IVORY)
graphic("GRA_NXTSHOOTO", "MENU_INTERFACE", "plate_throw", "plate_throw_o", scaled(PANEL_X), scaled(100), Z_PLATE)
setFont(BRIGHT_SMALL)
hitArea("BUT_NXTSHOOT", "MENU_INTERFACE", "plate_throw", scaled(PANEL_X), scaled(100))
store("BUT_NXTSHOOT")
catchEvent("EVENT_STATE_OVER", "BUT_NXTSHOOT")
loadAction("ACTION_VISIBLE", "GRA_NXTSHOOTO")
loadAction("ACTION_INVISIBLE", "GRA_NXTSHOOTN")
catchEvent("EVENT_STATE_NORMAL", "BUT_NXTSHOOT")
loadAction("ACTION_VISIBLE", "GRA_NXTSHOOTN")
loadAction("ACTION_INVISIBLE", "GRA_NXTSHOOTO")

-- Turn messages over the top of the table, with their backdrop.
option("GRAPH_INTERF_TEXT", "GAME", SMALL, 120, 330)
graphic("GRA_MESSAGE_BACK", "GRAPH_INTERF_TEXT", "message", "message", 0, 0, Z_PANEL)

-- Blinks while the computer plays (anchored like the portrait).
graphic("GRAPH_AUTOMATIC", "GAME", "automatic", "automatic", anchoredX(120), anchoredY(270), Z_PLATE)
setFont(IVORY)

-- Nothing in the game presses it; it exists for the game to find.
createButton("BUT_INTERNAL")
setFather("GAME")
at(0, 0, Z_TOP)

------------------------------------------------------------------------------
-- Going from menu to menu (bound once every menu exists: a binding to a
-- node that is not there yet would be dropped).

switchMenus("BUTTON_PLAY", "MENU_MAIN", "MENU_PLAYER")
switchMenus("BUTTON_OPTION", "MENU_MAIN", "MENU_OPTION")
switchMenus("BUTTON_CREDIT", "MENU_MAIN", "MENU_CREDIT")
switchMenus("BUTTON_QUIT", "MENU_MAIN", "MENU_SURETOQUIT")
switchMenus("BUTTON_OPTIONTOMAIN", "MENU_OPTION", "MENU_MAIN")
switchMenus("BUTTON_PLAYERTOMAIN", "MENU_PLAYER", "MENU_MAIN")
switchMenus("BUTTON_PAUSE_QUIT", "MENU_PAUSE", "MENU_SURETOQUIT")
switchMenus("BUTTON_ENDGAME_OK", "MENU_ENDGAME", "MENU_MAIN")

------------------------------------------------------------------------------
-- What shows first: the main menu alone.

local hidden = {"MENU_OPTION", "MENU_PLAYER", "MENU_CREDIT", "MENU_SURETOQUIT", "MENU_PAUSE",
  "MENU_ENDGAME", "GAME", "GRA_NXTSHOOTO", "GRAPH_INTERF_TEXT", "BUT_INTERNAL"}
for i = 1, #hidden do
  hideAtStart(hidden[i])
end
