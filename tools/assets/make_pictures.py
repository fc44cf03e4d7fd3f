#!/usr/bin/env python3
"""Writes assets/pictures.json and assets/names/pictures.txt.

Every picture the game asks for is declared once here, frame ranges included,
with its size in design points (394 x 700, origin bottom left). The placeholder
renderer draws a box of the kind's colour (and the label with ZD_PICTURE_LABELS=1)
where no PNG of the name exists; zd_picture_gen draws the PNGs from this manifest.

    tools/assets/make_pictures.py           rewrite both files
    tools/assets/make_pictures.py --check   exit 1 when they are out of date
"""
import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MANIFEST = os.path.join(ROOT, "assets", "pictures.json")
NAMES = os.path.join(ROOT, "assets", "names", "pictures.txt")

KINDS = {
    "hero": "#3b82f6",
    "npc": "#0f766e",
    "portrait": "#22d3ee",
    "zombie_normal": "#16a34a",
    "zombie_dog": "#a16207",
    "zombie_flower": "#db2777",
    "zombie_boss": "#7f1d1d",
    "monster": "#7c3aed",
    "button": "#8a3d05",
    "button_light": "#e2e8f0",
    "panel": "#334155",
    "panel_light": "#f8fafc",
    "panel_mid": "#7a8aa0f2",
    "panel_dark": "#111827",
    "icon": "#0ea5e9",
    "background": "#1e293b",
    "scenery": "#3f6212",
    "effect": "#facc15",
    "night_sky": "#1e3a8a",
    "text": "#e2e8f0",
    "misc": "#64748b",
    "dimmer": "#00000099",
    "popup_backdrop": "#0f172ad9",
    "backdrop_light": "#f1f5f9",
}

PICTURES = {}


def add(name, w, h, kind, label):
    assert name not in PICTURES, "declared twice: " + name
    assert kind in KINDS, "unknown kind: " + kind
    PICTURES[name] = {"size": [w, h], "kind": kind, "label": label}


def frames(fmt, numbers, w, h, kind, label_fmt):
    for i in numbers:
        add(fmt.format(i), w, h, kind, label_fmt.format(i))


def span(a, b):
    return range(a, b + 1)


SWORDS = span(1, 8)
MAGICS = span(1, 8)

# --- Intro, consent panels and title scene -----------------------------------
add("White_Bg.png", 394, 700, "backdrop_light", "")
add("Logo.png", 220, 120, "text", "Logo")
add("main_intro_bg.png", 394, 700, "background", "Intro bg")
add("Title.png", 380, 160, "text", "Title")
frames("BG2_Star{}.png", span(1, 2), 394, 310, "night_sky", "Stars {}")
add("Bg_Intro_Sky.png", 394, 700, "background", "Intro sky")
add("Bg_Intro.png", 394, 420, "scenery", "Intro scene")
add("Candle1.png", 14, 30, "effect", "C")
frames("Cadle_{}.png", span(1, 3), 14, 30, "effect", "C{}")
frames("portal{}.png", span(0, 3), 90, 110, "effect", "Portal {}")
add("GDPR_P.png", 300, 320, "panel_light", "Consent")
for stem, w, h, label in [("Company_Bt", 110, 34, "Company"),
                          ("Agree_Btn", 110, 40, "Agree"),
                          ("Disagree_Btn", 110, 40, "Disagree"),
                          ("KrService_Bt", 250, 70, "Terms"),
                          ("Agree_Kr_Btn", 200, 44, "Agree all"),
                          ("block_ad_Bt", 180, 50, "Start"),
                          ("gamegi_bt", 160, 44, "Sign in")]:
    add(stem + ".png", w, h, "button", "")
    add(stem + "_t.png", w, h, "button", "")
frames("WWorker_1_{}.png", span(1, 3), 36, 50, "npc", "Worker {}")
add("god_potal.png", 100, 100, "effect", "God portal")
frames("God_stand0{}.png", span(1, 2), 70, 90, "npc", "God {}")
add("Bg_Sky_Godcloud.png", 120, 40, "scenery", "Cloud")

# --- Heroes -------------------------------------------------------------------
# The man: 46 x 58 for every frame so that a frame change never moves his
# strike box; the title scene asks for the walk frames with a lower-case "f".
MAN_W, MAN_H = 46, 58
WOMAN_W, WOMAN_H = 40, 56
for s in SWORDS:
    for prefix in ("F", "f"):
        frames(prefix + str(s) + "_man_walk_{}.png", span(1, 3), MAN_W, MAN_H, "hero", "Man" + str(s) + " w{}")
    crash = 3 if s <= 5 else 2
    frames("F" + str(s) + "_man_crash_{}.png", span(1, crash), MAN_W, MAN_H, "hero", "Man" + str(s) + " c{}")
    skill = 4 if s in (3, 7, 8) else 3
    frames("F" + str(s) + "_man_skill_{}.png", span(1, skill), MAN_W, MAN_H, "hero", "Man" + str(s) + " s{}")
    slash = 3 if s <= 2 else (5 if s == 8 else 2)
    frames("F" + str(s) + "_skillEffect_{}.png", span(1, slash), 60, 60, "effect", "Slash" + str(s) + " {}")
    add("F{}.png".format(s), 48, 48, "icon", "Sword {}".format(s))
for m in MAGICS:
    for prefix in ("F", "f"):
        frames(prefix + str(m) + "_woman_walk_{}.png", span(1, 3), WOMAN_W, WOMAN_H, "hero", "Girl" + str(m) + " w{}")
    frames("F" + str(m) + "_woman_heal_{}.png", span(1, 2), WOMAN_W, WOMAN_H, "hero", "Girl" + str(m) + " h{}")
    frames("misile" + str(m) + "_{}.png", span(1, 2), 20, 14, "effect", "M{}")
    add("Magic_wand{}.png".format(m), 48, 48, "icon", "Wand {}".format(m))
add("misile_up.png", 20, 14, "effect", "")
frames("Summon_Walk0{}.png", span(1, 4), 44, 60, "hero", "Summoner {}")
frames("Summon_yab0{}.png", span(1, 2), 44, 60, "hero", "Call {}")
add("Shadow_Couple.png", 36, 12, "misc", "")
add("Shadow_summon.png", 40, 12, "misc", "")
add("hp_bg.png", 40, 6, "misc", "")
add("hp_bar.png", 38, 4, "effect", "")
# Centred on the summoner; its contact box (x + 60, y + 30, w - 80, h - 30)
# needs more than 80 x 30.
frames("Magic_circle_0{}.png", span(1, 6), 130, 80, "effect", "Circle {}")
add("circle_hp_bg.png", 60, 8, "misc", "")
add("circle_hp_bar.png", 58, 6, "effect", "")
add("fireeffact.png", 24, 24, "effect", "*")
add("fireeffact_m.png", 24, 24, "effect", "*")
frames("pick_0{}.png", span(1, 3), 30, 30, "effect", "{}")

# --- Summoned monsters: stem slot + "_Monster" + pick + "_0", frames 1..3 ------
MONSTER_PICKS = {1: 8, 2: 8, 3: 7, 4: 6, 5: 5}
MONSTER_SIZE = {1: (34, 36), 2: (38, 42), 3: (44, 48), 4: (50, 54), 5: (56, 60)}
for slot, picks in MONSTER_PICKS.items():
    w, h = MONSTER_SIZE[slot]
    for pick in span(1, picks):
        frames("{}_Monster{}_0".format(slot, pick) + "{}.png", span(1, 3), w, h, "monster",
               "Mon{}-{} ".format(slot, pick) + "{}")
add("monster_effect.png", 40, 40, "effect", "Aura")

# --- Zombies --------------------------------------------------------------------
for n in span(1, 18):
    frames("zombie{}_0".format(n) + "{}.png", span(1, 3), 38, 54, "zombie_normal", "Z{} ".format(n) + "{}")
for n in span(1, 12):
    frames("zombie{}B_0".format(n) + "{}.png", span(1, 3), 62, 84, "zombie_boss", "Boss{} ".format(n) + "{}")
for n in span(1, 10):
    frames("Raid{}_".format(n) + "{}_go.png", span(1, 3), 100, 130, "zombie_boss", "Raid{} ".format(n) + "{}")
    frames("Monster_Big_0{}_".format(n) + "{}.png", span(1, 3), 110, 110, "zombie_boss", "Big{} ".format(n) + "{}")
    add("Mon_0{}.png".format(n), 52, 52, "icon", "?{}".format(n))
for n in span(1, 4):
    frames("Jombie_Dog0{}_".format(n) + "{}.png", span(1, 2 if n <= 2 else 3), 48, 32, "zombie_dog",
           "Dog{} ".format(n) + "{}")
for u in span(1, 2):
    frames("Dog0{}_".format(u) + "{}.png", span(1, 7), 48, 32, "zombie_dog", "Caught{} ".format(u) + "{}")
for n in span(1, 2):
    frames("Flower_jombie0{}_0".format(n) + "{}.png", span(1, 2), 36, 54, "zombie_flower", "Flower{} ".format(n) + "{}")
# Centred under a flower 36 wide: x = flower.x - 18 - 2.7.
frames("Sand_{}.png", span(1, 2), 41, 14, "effect", "Sand")
add("Bean.png", 14, 14, "effect", "")
add("Bean2.png", 14, 14, "effect", "")
add("zombie_hp_bg.png", 36, 6, "misc", "")
add("zombie_hp_bar.png", 34, 4, "effect", "")

# --- The woman's magics -------------------------------------------------------
frames("FireBall{}.png", span(1, 2), 80, 80, "effect", "Fireball")
frames("wind{}.png", span(1, 3), 50, 50, "effect", "Wind {}")
frames("thunder{}.png", span(1, 3), 120, 200, "effect", "Thunder {}")
frames("s_thunder{}.png", span(1, 3), 20, 40, "effect", "")
frames("ice_{}.png", span(1, 3), 240, 70, "effect", "Ice {}")
add("ice.png", 40, 50, "effect", "Ice")
add("snow.png", 8, 8, "effect", "")
frames("dragon_0{}.png", span(1, 2), 140, 90, "effect", "Dragon {}")
frames("dragon_fire{}.png", span(1, 2), 200, 80, "effect", "Breath {}")
frames("comet{}.png", span(1, 3), 30, 30, "effect", "")
add("Big_sword.png", 120, 150, "effect", "Great sword")
frames("blackholl{}.png", span(1, 2), 160, 160, "effect", "Black hole {}")

# --- Stage banner and dimmers -------------------------------------------------
add("Black_Bg.png", 394, 700, "dimmer", "")
add("Black_blank.png", 394, 700, "dimmer", "")
add("Stopwatch.png", 80, 80, "icon", "Stopwatch")
frames("God_Up0{}.png", span(1, 2), 80, 100, "npc", "God {}")

# --- Battle HUD (deck below y 357, top board above the road) ------------------
add("Deck.png", 394, 357, "panel", "Deck")
add("MainBtnDeck.png", 394, 48, "panel", "")
# Five buttons 78.5 apart.
add("MainNormal.png", 78, 46, "button", "")
add("MainSelect.png", 78, 46, "button", "")
add("Noti_icon.png", 20, 20, "icon", "!")
# Four counters 98 and 96 apart from x 10.5 at y 328; the value box is 56 wide at x 25.
for bar in ("ZombieBar", "GoldBar", "DevilBar", "GemBar"):
    add(bar + ".png", 92, 24, "panel", "")
add("Tip_Bg.png", 394, 22, "panel", "")
add("Scroll_BackGround.png", 394, 304, "panel", "")
add("Top_Bg.png", 300, 66, "panel", "")
add("Board.png", 70, 58, "panel_dark", "")
# The marker runs along x 0..122 of the path (x = 122 * q - 7).
add("Path.png", 122, 14, "misc", "")
add("Path_spot.png", 14, 14, "icon", "")
add("EventShare.png", 80, 50, "button", "Share")
add("EventShare_t.png", 80, 50, "button", "Share")

# --- Deck lists: rows 384 wide in a 388.5 x 255 view --------------------------
# A row holds an icon at x 5, a 235-wide text 7 right of it and an 80-wide
# button 5 from the right: 5 + 50 + 7 + 235 <= 384 - 5 - 80.
add("block.png", 384, 72, "panel_light", "")
add("block2.png", 384, 72, "panel_light", "")
add("block3.png", 384, 72, "panel_light", "")
add("block4.png", 384, 72, "panel_light", "")
for portrait, label in [("Boy_Front", "Man"), ("Girl_Front", "Girl"), ("Summon_Front", "Summoner"),
                        ("Treasure_Front", "Keeper"), ("God_Front", "God"), ("Upgrade_Front", "Run"),
                        ("ZombieGold_Front", "Gold"), ("ZombieDouble_Front", "Share"),
                        ("Devil_Front", "Devil"), ("AdSkip_Front", "Skip"), ("Battle_Front", "Video"),
                        ("Shop_Front", "Gift")]:
    add(portrait + ".png", 50, 50, "portrait", label)
for pip in ("Empty", "Yellow", "Green", "Blue", "Red", "Black"):
    add("Energy_" + pip + ".png", 11, 9, "icon", "")
add("Gold_icon.png", 16, 16, "icon", "G")
add("Gem_icon.png", 16, 16, "icon", "g")
add("Devil_icon.png", 16, 16, "icon", "d")
add("buy_btn.png", 80, 46, "button", "")
add("buy_btn_t.png", 80, 46, "button", "")
for step in (1, 5, 10, 20, 30, 50, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000):
    add("coin_{}.png".format(step), 18, 18, "icon", "$")
add("MonsterCoolTimeBg.png", 48, 48, "misc", "")
add("Video_icon.png", 22, 16, "icon", "TV")
add("AD_1.png", 16, 10, "icon", "AD")
frames("BlackAngel{}.png", span(1, 2), 22, 20, "icon", "")
add("MonsterBg.png", 60, 60, "panel", "")
add("Star.png", 12, 12, "icon", "")
add("Mon_HP.png", 14, 14, "icon", "")
add("Mon_ATK.png", 14, 14, "icon", "")
add("zombie_icon.png", 14, 14, "icon", "")
add("treasureBg1.png", 52, 52, "panel", "")
add("treasureBg2.png", 52, 52, "panel", "")
frames("treasure{}.png", span(1, 12), 44, 44, "icon", "T{}")
frames("Work_Bg_{}.png", span(1, 10), 380, 68, "background", "Dungeon {}")
add("dungeon_top.png", 380, 16, "panel", "")
frames("dworfS_0{}.png", span(1, 3), 24, 30, "npc", "")
add("Mp_Bar.png", 150, 12, "misc", "")
add("Mp_Bar_Energy.png", 146, 8, "effect", "")
add("Hp_Bars.png", 150, 12, "misc", "")
add("Hp_Bar_Energy.png", 146, 8, "effect", "")
add("PackageAd.png", 60, 50, "icon", "No ads")
add("PackageMonster.png", 60, 50, "icon", "Mon5")
# The shop's promotion row: three icons of our other apps, 10 apart.
frames("Cross_Icon{}.png", span(1, 3), 44, 44, "icon", "App {}")

# --- Tutorial window, story window, balloons ----------------------------------
add("Word_Big.png", 330, 180, "panel_light", "")
add("Word_Nextbt.png", 70, 36, "button", "Next")
add("Word_Nextbt_t.png", 70, 36, "button", "Next")
add("MessageBg.png", 380, 520, "panel_light", "")
add("Word_middle.png", 110, 40, "panel_light", "")
add("Word_Short.png", 70, 30, "panel_light", "")

# --- Top bar and popups (popup backgrounds sit at the origin) -----------------
for stem in ("Setting", "Rank_AOS", "Cloud", "Pause"):
    add(stem + ".png", 36, 36, "button", stem[0])
    add(stem + "_t.png", 36, 36, "button", stem[0])
add("Setting_Pause_Bg.png", 394, 700, "panel_mid", "")
add("Setting_Pause_Bg_Button.png", 394, 30, "panel", "")
add("Setting_Id_Bg.png", 314, 22, "panel_mid", "")  # the settings popup's light inset for its black id line
# Round popup buttons: the settings row (centred at y 370) must clear the OK
# button below it (centred at y 327, 40 high).
add("Review_Bt.png", 44, 44, "button", "Review")
add("Moregame_Bt.png", 44, 44, "button", "More")
add("Sound_Bt.png", 44, 44, "button", "Sound")
add("Push_Bt.png", 44, 44, "button", "Push")
add("Stop_Bt.png", 40, 40, "icon", "X")
add("Pu_Green_Bt.png", 110, 40, "button", "")
add("Pu_Green_Bt_t.png", 110, 40, "button", "")
add("PopupBg.png", 300, 200, "panel_light", "")
for stem in ("Pink_Btn", "Violet_Btn"):
    # The select popup's cancel caption is black.
    kind = "button_light" if stem == "Pink_Btn" else "button"
    add(stem + ".png", 100, 36, kind, "")
    add(stem + "_t.png", 100, 36, kind, "")
add("Warning_bg.png", 390, 100, "panel", "")
add("Android_Game_Popup_Bg.png", 394, 700, "popup_backdrop", "")
add("google_play.png", 48, 48, "icon", "Play")
for stem, label in [("Android_Achieve_btn", "Achieve"), ("Android_Rank_btn", "Rank"),
                    ("Android_cloud_up_btn", "Up"), ("Android_cloud_down_btn", "Down")]:
    add(stem + ".png", 80, 70, "button_light", label)
add("android_login.png", 160, 40, "button", "")
add("Popup_X.png", 30, 30, "button", "X")
add("blank.png", 2, 2, "misc", "")

# --- Battle backgrounds ---------------------------------------------------------
# Scrolling layers stand at y 0 and scroll by their own width, so they are as
# wide as the screen; the nearer layers are lower so each one shows a band.
SCROLLING = {
    "Bg_Game_01": [("Sky", 700), ("Cloud", 640), ("Mountain", 580), ("Tree", 540), ("ground", 500)],
    "Bg_Game_02": [("Sky", 700), ("stars", 640), ("mush", 560), ("ground", 500)],
    "Bg_Game_03": [("Sky", 700), ("Mountain", 600), ("Rocks", 550), ("ground", 500)],
    "Bg_Game_04": [("Sky", 700), ("Mountain", 600), ("Tree", 550), ("Ground", 500)],
}
for stem, layers in SCROLLING.items():
    for part, h in layers:
        add("{}_{}.png".format(stem, part), 394, h, "background" if part in ("Sky", "stars") else "scenery",
            "{} {}".format(stem[-2:], part))
# Still scenes lie on a 394 x 500 backdrop at y 200 and are drawn at 1.23125,
# so 320 points cover the width and 406 the backdrop's height. Overlays at
# y 184..200 end just below the road (y 391).
add("Black_blank_bg.png", 394, 500, "background", "")
for still in ("Bg3_New1_1", "Bg5_Up", "Bg2_DarkSky", "Bg6", "Bg7", "Bg4", "Bg9", "Bg1_Sky"):
    add(still + ".png", 320, 406, "background", still)
frames("Bg3_Fallwater{}.png", span(1, 3), 40, 70, "effect", "Falls {}")
add("Bg5_Down.png", 320, 190, "scenery", "Bg5 front")
add("NewBg1.png", 394, 475, "background", "NewBg1")
add("Bg8_Up.png", 320, 200, "background", "Bg8 up")
add("Bg8_Up_Cloud.png", 320, 60, "scenery", "Clouds")
add("Bg8_Middle.png", 320, 280, "scenery", "Bg8 middle")
frames("Bg2_DarkSky_Star{}.png", span(1, 3), 320, 160, "effect", "Stars {}")
add("Bg2_Bridge.png", 320, 200, "scenery", "Bridge")
add("Bg2_river.png", 320, 154, "scenery", "River")
add("Bg1_Sky_Flowcloud.png", 320, 80, "scenery", "Clouds")
add("Bg1_House.png", 320, 136, "scenery", "Houses")
add("Bg1_Ground.png", 320, 280, "scenery", "Ground")
add("Bg1_Gr_House.png", 320, 165, "scenery", "Front houses")


def manifest_text():
    lines = ['{"kinds": {' + ", ".join('"{}": "{}"'.format(k, v) for k, v in KINDS.items()) + "},",
             ' "pictures": {']
    names = sorted(PICTURES)
    for i, name in enumerate(names):
        entry = json.dumps({name: PICTURES[name]}, ensure_ascii=False)[1:-1]
        lines.append("  " + entry + ("," if i + 1 < len(names) else ""))
    lines.append("}}")
    return "\n".join(lines) + "\n"


def names_text():
    head = ["# Every picture name the game may ask for, one a line (assets/README.md).",
            "# Written by tools/assets/make_pictures.py; edit that script, not this file."]
    return "\n".join(head + sorted(PICTURES)) + "\n"


def main():
    outputs = {MANIFEST: manifest_text(), NAMES: names_text()}
    if "--check" in sys.argv[1:]:
        stale = [p for p, text in outputs.items()
                 if not os.path.exists(p) or open(p, encoding="utf-8").read() != text]
        for p in stale:
            print("out of date: " + os.path.relpath(p, ROOT))
        return 1 if stale else 0
    for path, text in outputs.items():
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    print("{} pictures".format(len(PICTURES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
