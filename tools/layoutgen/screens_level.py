"""The level's screens: the HUD, the goal popup, the win, revive, defeat and pause popups."""

from lg import (F, LARGE, SMALL, atlas, box, button, caption_button, doc, full_root, img, key, panel,
                text, timeline, track, w)

# The four prop boxes sit on the screen anchors the drops and the guide aim at:
# left-bottom + (85, 42), (185, 42), right-bottom - (185, 42), - (85, 42).
PROP_X = [85, 185, 295, 395]
PROP_ICONS = ["UI_daoju_mogu.png", "UI_daoju_xingxing.png", "UI_daoju_shouqiu.png", "UI_daoju_jiabushu.png"]


def hud():
    top_h = 150
    steps_y, score_y = 108, 40
    top = [
        button("Button_set", "UI_anniu_zanting", (40, steps_y), pressedZoom=True),
        img("Image_guanka", "UI_zi_guanka.png", (112, steps_y + 20)),
        atlas("AtlasLabel_guanshuzi", "1", "gold", (112, steps_y - 18)),
        # "Shots 12 left": the settlement slides the captions 20 closer to the number and lifts
        # the three to the middle of the screen, so they keep 20 apart here.
        img("Image_shengyuzi", "UI_zi_shengyu.png", (190, steps_y)),
        atlas("AtlasLabel_bushu", "10", "gold", (272, steps_y)),
        img("Image_buzi", "UI_zi_bu.png", (338, steps_y - 2)),
        img("Image_shuzhi", "UI_Play_mubiaobg.png", (420, steps_y), children=[
            img("Image_mubiaoqipao", "ball_green.png", (32, 32)),
            atlas("AtlasLabel_mubiaoshuzi", "5", "gold", (80, 32)),
        ]),
        img("Image_fenshu", "UI_zi_fenshu.png", (48, score_y)),
        atlas("AtlasLabel_fenshushuzi", "0", "white", (92, score_y), anchor=[0, 0.5]),
        # The star marks are siblings of the bar: the HUD spreads them along it by their scores.
        img("Image_jindubg", "UI_Play_jindubg.png", (330, score_y)),
        w("LoadingBar", "LoadingBar_jindu", (330, score_y), image=F("UI_Play_jindutiao.png"), percent=0),
    ]
    for i, x in enumerate([252, 304, 373]):
        top.append(w("Button", f"Button_xing{i + 1}", (x, score_y), normal=F("UI_Play_xing_an.png"),
                     pressed=F("UI_Play_xing_an.png"), disabled=F("UI_Play_xing_liang.png")))
    bar = [img("Image_shangbg", "UI_Play_shangbg.png", ("50%", "100%"), anchor=[0.5, 1], size=[480, top_h],
               children=top)]

    props = []
    for i, x in enumerate(PROP_X):
        n = i + 1
        props.append(w("CheckBox", f"CheckBox_daoju{n}", (x, 42), background=F("UI_Play_daojukuang.png"),
                       backgroundSelected=F("UI_Play_daojukuang_xuan.png"), cross=F("UI_Play_daojukuang_xuan.png"),
                       children=[img(None, PROP_ICONS[i], (44, 46), scale=0.8)]))
        props.append(img(None, "UI_Skill_dot_yellow.png", (x + 30, 76), size=[34, 30], scale9=True,
                         capInsets=[13, 13, 4, 4], children=[
                             atlas(f"AtlasLabel_daojushuzi_daoju{n}", "0", "small", (17, 16))]))
    bottom = img("Image_xiabg", "UI_Play_xiabg.png", ("50%", 0), anchor=[0.5, 0], children=props)

    kids = [
        box("Image_siwang", "UI_Play_siwang.png", ("50%", "50%"), ["100%", "100%"], [36, 36, 24, 24], opacity=0),
        *bar,
        # The combo panel rests here; the HUD moves it 200 to the left, off the screen, until a combo.
        img("Image_X", "UI_Play_X.png", (78, "62%"), children=[atlas("AtlasLabel_beishushuzi", "1/0", "white", (92, 32))]),
        bottom,
    ]
    return doc(full_root(kids), comment="Level HUD: shots, level, goal and score at the top, props at the bottom.")


def win():
    # The stars sit in their slots at one local place, so any slot can be the reference of a
    # flying star, and a slot moved for the two-star row takes its star along.
    slots = []
    for i, (x, y, s) in enumerate([(110, 372, 0.9), (220, 392, 1.1), (330, 372, 0.9)]):
        n = i + 1
        slots.append(img(f"Image_xing{n}bg", "UI_WIN_xingbg.png", (x, y), scale=s,
                         children=[img(f"Image_xing{n}", "UI_WIN_xing.png", (50, 52))]))
    rewards = img("Image_jianglibg", "UI_bg_tiao.png", (220, 236), children=[
        img("Image_jingyuan", "UI_UP_jingyuan.png", (95, 58), children=[
            atlas("AtlasLabel_jingyuanshuzi", "5", "small", (27, -10))]),
        img("Image_shengming", "UI_WIN_xin.png", (195, 58), children=[
            atlas(None, "2", "small", (26, -10))]),
        img("Image_jinbi", "UI_WorldMap_jinbi.png", (295, 58), children=[
            atlas("AtlasLabel_jinbishuzi", "120", "small", (26, -10))]),
    ])
    kids = [
        img("Image_guang", "UI_bg_guang.png", (220, 380), scale=1.1, opacity=200),
        img(None, "UI_zi_guanka.png", (190, 480)),
        atlas("AtlasLabel_daguankaihao", "1", "gold", (240, 480), anchor=[0, 0.5]),
        *slots,
        rewards,
        caption_button("Button_xiayiguan", "green", "UI_zi_xiayiguan.png", (220, 92)),
    ]
    root = full_root([panel(kids, "UI_zi_shengli.png")])
    # Timeline entry: the dim background and the bubbles come with it; the glow behind the stars
    # opens. Nothing the popup itself fades or moves is keyed here.
    tl = timeline([("jinru", 0, 40)], [
        track("Image_guang", scale=[key(0, 0.2, "backOut"), key(40, 1.1)], rotation=[key(0, -90, "sineOut"), key(40, 0)],
              opacity=[key(0, 0), key(20, 200)])])
    return doc(root, tl, "Win popup: level, three star slots, the rewards row and the way on.")


def revive():
    kids = [
        # The monkey armature stands in the middle of this picture, which the popup hides.
        img("Image_houzi", "UI_bg_guang.png", (220, 330), scale=0.9, cascadeOpacity=False),
        img(None, "UI_zi_fuhuo_tishi.png", (220, 176)),
        caption_button("Button_fuhuoanniu", "green", "UI_zi_fuhuo.png", (220, 90), shift=16, extra=[
            img(None, "UI_WIN_xin.png", (46, 45), scale=0.8)]),
    ]
    return doc(full_root([panel(kids, "UI_zi_fuhuo.png")]), comment="Revive offer: three more shots.")


def lose():
    kids = [
        img("Image_icon", "UI_bg_guang.png", (220, 320), scale=0.9, color="#c8d4ff", cascadeOpacity=False),
        caption_button("Button_chonglai", "orange", "UI_zi_chonglai.png", (220, 92), shift=14, extra=[
            img(None, "UI_WIN_xin.png", (50, 45), scale=0.75)]),
    ]
    return doc(full_root([panel(kids, "UI_zi_shibai.png")]),
               comment="Defeat popup: retry for a life; the close button goes back to the map.")


def pause():
    kids = [
        button("Button_yinyue", "UI_anniu_yinyue", (130, 196), pressedZoom=True),
        img(None, "UI_zi_yinyue.png", (130, 136)),
        button("Button_yinxiao", "UI_anniu_yinxiao", (290, 196), pressedZoom=True),
        img(None, "UI_zi_yinxiao.png", (290, 136)),
        caption_button("Button_chongxinanniu", "orange", "UI_zi_chongxin.png", (118, 62), small=True),
        caption_button("Button_tuichuanniu", "blue", "UI_zi_tuichu.png", (302, 62), small=True),
    ]
    return doc(full_root([panel(kids, "UI_zi_zanting.png", SMALL)]),
               comment="Pause: music, sound, restart, back to the map; the close button plays on.")


def goal():
    kids = [
        img("Image_icon", "UI_ball_green.png", (150, 134)),
        text(None, "x", (218, 130), size=34),
        atlas("AtlasLabel_1", "5", "gold", (272, 134), scale=1.4),
    ]
    return doc(full_root([panel(kids, "UI_zi_mubiao.png", SMALL, close=False)]),
               comment="Goal of the level, shown for a moment as the level starts.")


def layouts():
    return [
        ("UI_Play", hud()),
        ("UI_WIN", win()),
        ("UI_FuHuo", revive()),
        ("UI_Lose", lose()),
        ("UI_Set", pause()),
        ("UI_MuBiao", goal()),
    ]
