"""Popups of the map: level entry, shop, bag, daily rewards, star and page rewards, achievements,
notices, the new skill ball and the story dialogue."""

from lg import (F, LARGE, SMALL, atlas, box, button, caption_button, doc, full_root, img, key, panel,
                picture_button, pop_timeline, text, timeline, track, w)

SLOT = "UI_bg_gezi.png"


def entry():
    # The level-entry guides point at fixed spots: the three prop slots at the screen's centre
    # + (-110, -53), (10, -53), (125, -53) and the start button at + (20, -208). With the panel
    # centred, those are the panel points below.
    icons = ["UI_daoju_jiabushu.png", "UI_daoju_xingxing.png", "UI_daoju_shouqiu.png"]
    prices = ["2000", "1000", "480"]
    xs = [110, 230, 345]
    kids = [
        # The monkey peeks over the panel's top-left corner; it pops up from behind the panel.
        img("Image_houzi", "houzi_head.png", (66, 600), scale=0.75, z=-1),
        img(None, "UI_zi_mubiao.png", (168, 440)),
        img("Image_qiuicon", "UI_ball_green.png", (270, 440), scale=0.8),
        box(None, "UI_bg_neikuang.png", (220, 212), (404, 196), (30, 30, 60, 60)),
    ]
    for i, x in enumerate(xs):
        n = i + 1
        # The count and the plus sign belong to the slot button: a bought prop flies back into
        # the slot and the slot's squash takes its count along.
        kids.append(picture_button(f"Button_pao_daoju{n}", SLOT, (x, 230), pressedZoom=True, children=[
            img(None, icons[i], (50, 50), scale=0.9),
            img(None, "UI_Skill_dot_yellow.png", (86, 86), size=[36, 30], scale9=True, capInsets=[13, 13, 4, 4]),
            atlas(f"AtlasLabel_daojushuzi_daoju{n}", "0", "small", (86, 87)),
            img(f"Image_jiahao_daoju{n}", "UI_WorldMap_jia.png", (86, 86)),
        ]))
        kids.append(img(f"Image_jinbiicon_daoju{n}", "UI_WorldMap_jinbi.png", (x - 30, 150), scale=0.6))
        kids.append(atlas(f"AtlasLabel_jinbishuzi_daoju{n}", prices[i], "small", (x + 12, 150)))
    kids.append(caption_button("Button_kaishianniu", "green", "UI_zi_kaishi.png", (220, 72)))
    title = [img(None, "UI_zi_guanka.png", (138, 48)), atlas("AtlasLabel_daguankaihao", "1", "gold", (186, 46), anchor=[0, 0.5])]
    return doc(full_root([panel(kids, title)]), comment="Level entry: the goal, three props to take along, and Play.")


def shop():
    # Three view widths of room: coins show at 50 %, lives at 100 %. The pages turn with the tabs
    # only (no dragging), so the room left of the coins is never seen.
    view_w, view_h = 400, 316

    def offers(kind):
        rows = []
        if kind == "coins":
            data = [("1000", 50), ("2200", 100), ("5000", 300)]
            icon, names = "UI_WorldMap_jinbi.png", ("Image_jinbi_icon", "Button_jinbianniu")
        else:
            data = [("5", 50), ("15", 100), ("40", 300)]
            icon, names = "UI_WIN_xin.png", ("Image_shengmingicon", "Button_shengminganniu")
        for i, (amount, price) in enumerate(data):
            n = i + 1
            y = view_h - 56 - i * 102
            rows.append(box(None, "UI_bg_tiao.png", (200, y), (390, 94), (20, 20, 350, 60), children=[
                img(f"{names[0]}{n}", icon, (52, 47), scale=1.0 + 0.12 * i),
                atlas(None, amount, "gold", (150, 47)),
                w("Button", f"{names[1]}{n}", (300, 47), normal=F("UI_anniu_orange_s_n.png"),
                  pressed=F("UI_anniu_orange_s_p.png"), disabled=F("UI_anniu_orange_s_d.png"), pressedZoom=True,
                  children=[img(None, "UI_UP_jingyuan.png", (40, 34), scale=0.7), atlas(None, str(price), "white", (92, 34))]),
            ]))
        return rows

    pages = [
        w("Layout", "Panel_kong", (0, 0), size=[view_w, view_h]),
        w("Layout", "Panel_jinbi", (view_w, 0), size=[view_w, view_h], children=offers("coins")),
        w("Layout", "Panel_shengming", (2 * view_w, 0), size=[view_w, view_h], children=offers("lives")),
    ]
    tab = lambda name, cap, x: button(name, "UI_anniu_tab", (x, 398), children=[img(None, cap, (75, 30))])
    kids = [
        box(None, "UI_WorldMap_countbg.png", (130, 466), (150, 46), (22, 10, 106, 26), children=[
            img("Image_jinbi", "UI_WorldMap_jinbi.png", (22, 23), scale=0.85),
            atlas("AtlasLabel_jinbishuzi", "0", "counter", (86, 23), scale=1.2)]),
        box(None, "UI_WorldMap_countbg.png", (310, 466), (150, 46), (22, 10, 106, 26), children=[
            img(None, "UI_UP_jingyuan.png", (22, 23), scale=0.85),
            atlas("AtlasLabel_jingyuanshuzi", "0", "counter", (86, 23), scale=1.2)]),
        box(None, "UI_bg_neikuang.png", (220, 196), (416, 336), (30, 30, 60, 60)),
        tab("Button_jinbianniu", "UI_zi_jinbi.png", 130),
        tab("Button_shengming", "UI_zi_shengming.png", 310),
        # The marker under the chosen tab; the shop moves it across.
        img("Image_jiantou", "UI_Play_jindubg.png", (130, 362), size=[120, 8]),
        w("ScrollView", "ScrollView_huadong", (20, 36), size=[view_w, view_h], direction="none",
          innerSize=[3 * view_w, view_h], children=pages),
    ]
    return doc(full_root([panel(kids, "UI_zi_shangdian.png")]), pop_timeline(),
               "Shop: souls for coins or lives, one tab each.")


def bag():
    kids = [box(None, "UI_bg_neikuang.png", (220, 262), (392, 392), (30, 30, 60, 60))]
    for i in range(9):
        r, c = divmod(i, 3)
        # Empty slots are dim; the bag lights a slot when it puts an item in.
        kids.append(w("Button", f"Button_gezi{i + 1}", (100 + 120 * c, 382 - 120 * r), normal=F(SLOT), pressed=F(SLOT),
                      disabled=F(SLOT), bright=False, pressedZoom=True))
    kids.append(text(None, "Tap an item to see what it does", (220, 46), size=16))
    return doc(full_root([panel(kids, "UI_zi_beibao.png")]), pop_timeline(), "Bag: nine slots for what the player owns.")


def daily():
    rewards = [("UI_WorldMap_jinbi.png", "100"), ("UI_UP_jingyuan.png", "5"), ("UI_WorldMap_jinbi.png", "300"),
               ("UI_daoju_xingxing.png", "1"), ("UI_UP_jingyuan.png", "10"), ("UI_daoju_jiabushu.png", "1"),
               ("UI_UP_jingyuan.png", "25")]
    spots = [(64, 396), (168, 396), (272, 396), (376, 396), (116, 250), (220, 250), (324, 250)]
    kids = []
    for d in range(1, 8):
        x, y = spots[d - 1]
        icon, amount = rewards[d - 1]
        big = d == 7
        kids.append(box(None, SLOT, (x, y), (96, 124), (30, 30, 40, 40), children=[
            img(None, "UI_zi_tian.png", (34, 104), scale=0.7),
            atlas(None, str(d), "white", (66, 104), scale=0.8),
            img(f"Image_icon_{d}", icon, (48, 58), scale=0.9 if icon.startswith("UI_daoju") else (1.15 if big else 1.0)),
            atlas(None, amount, "daily", (48, 22)),
            img(f"Image_duigou{d}", "UI_duigou.png", (72, 64), scale=0.85, visible=d < 3),
        ]))
        # Today's highlight goes round the slot, over it.
        kids.append(img(f"Image_xuanzhong_{d}", "UI_xuanzhong.png", (x, y), size=[108, 136], visible=d == 3, z=2))
    kids.append(caption_button("Button_lingqu", "green", "UI_zi_lingqu.png", (220, 92)))
    return doc(full_root([panel(kids, "UI_zi_meiri.png")]), pop_timeline(), "Daily rewards: seven days, today highlighted.")


def star_rewards():
    rewards = [("UI_WorldMap_jinbi.png", "300"), ("UI_UP_jingyuan.png", "10"), ("UI_UP_jingyuan.png", "30"),
               ("UI_UP_jingyuan.png", "50"), ("UI_UP_jingyuan.png", "80")]
    kids = []
    for n in range(5):
        k = n + 1
        y = 452 - n * 88
        icon, amount = rewards[n]
        # Bright: stars still to collect; not bright: the row is complete.
        kids.append(w("Button", f"Button_jianglibg{k}", (220, y), normal=F("UI_bg_tiao.png"), pressed=F("UI_bg_tiao.png"),
                      disabled=F("UI_bg_tiao.png"), scale9=True, capInsets=[20, 20, 350, 60], size=[396, 82],
                      touchEnabled=False, children=[
                          text(None, f"Levels {20 * n + 1}-{20 * n + 20}", (14, 58), size=17, h="left", anchor=[0, 0.5]),
                          img(f"Image_haichazi{k}", "UI_zi_haicha.png", (80, 24), scale=0.8),
                          img(f"Image_xing{k}", "UI_WorldMap_xing.png", (160, 24)),
                          atlas(f"AtlasLabel_xingshuzi{k}", "60", "white", (196, 24)),
                          img(f"Image_icon{k}", icon, (256, 50), scale=0.72),
                          atlas(None, amount, "small", (256, 20)),
                          w("Button", f"Button_lingqu{k}", (336, 41), normal=F("UI_anniu_green_s_n.png"),
                            pressed=F("UI_anniu_green_s_p.png"), disabled=F("UI_anniu_green_s_d.png"), scale=0.62,
                            pressedZoom=True, children=[img(None, "UI_zi_lingqu.png", (75, 35))]),
                      ]))
    return doc(full_root([panel(kids, "UI_zi_xingxing.png")]), pop_timeline(),
               "Star rewards: all 60 stars of a block of 20 levels pay once.")


def mission():
    slot = lambda icon_name, icon, label, amount, x: box(None, SLOT, (x, 250), (130, 130), (30, 30, 40, 40), children=[
        img(icon_name, icon, (65, 74), scale=1.2),
        atlas(label, amount, "gold", (65, 24)),
    ])
    kids = [
        img(None, "UI_bg_guang.png", (220, 250), scale=1.2, opacity=170),
        img("Image_renwuwanchengzi", "UI_zi_renwu.png", (220, 470)),
        text(None, "Island", (190, 410), size=24),
        atlas("AtlasLabel_wanchengshuzi", "1", "gold", (256, 412)),
        slot("Image_jinbidaoju", "UI_WorldMap_jinbi.png", "AtlasLabel_daoju1_shuzi", "300", 140),
        slot("Image_jingyuandaoju", "UI_UP_jingyuan.png", "AtlasLabel_daoju2_shuzi", "10", 300),
        caption_button("Button_lingqu", "green", "UI_zi_lingqu.png", (220, 92)),
    ]
    return doc(full_root([panel(kids, None, close=False)]), comment="Page cleared: the island's reward.")


ACHIEVEMENTS = [  # (icon, title, how, coins, souls), in the order of the popup's rows
    ("UI_FX_sanxingdaren.png", "UI_FX_sanxingdarenzi.png", "Three stars on 40 levels", 200, 10),
    ("UI_FX_yibudengtian.png", "UI_FX_yibudengtianzi.png", "Win with a single shot", 1000, 50),
    ("UI_FX_zuihouyibu.png", "UI_FX_zuihouyibuzi.png", "Win with your last shot", 400, 20),
    ("UI_FX_lianjiwang.png", "UI_FX_lianjiwangzi.png", "5 balls out in one shot", 800, 40),
    ("UI_FX_tiaoshuiwangzi.png", "UI_FX_tiaoshuiwangzizi.png", "Fall in the sea 10 times", 200, 10),
    ("UI_FX_qianliqiu.png", "UI_FX_qianliqiuzi.png", "Roll a very long way", 600, 30),
]


def achievements():
    kids = []
    for i, (icon, title, how, coins, souls) in enumerate(ACHIEVEMENTS):
        y = 466 - i * 78
        kids.append(box(None, "UI_bg_tiao.png", (220, y), (404, 72), (20, 20, 350, 60), children=[
            img(None, icon, (38, 36), scale=0.62),
            img(None, title, (76, 49), scale=0.55, anchor=[0, 0.5]),
            text(None, how, (77, 21), size=12, h="left", anchor=[0, 0.5]),
            img(None, "UI_WorldMap_jinbi.png", (262, 50), scale=0.38),
            atlas(None, str(coins), "small", (277, 50), anchor=[0, 0.5], scale=0.8),
            img(None, "UI_UP_jingyuan.png", (262, 23), scale=0.38),
            atlas(None, str(souls), "small", (277, 23), anchor=[0, 0.5], scale=0.8),
            w("Button", f"Button_fenxiang{i + 1}", (362, 36), normal=F("UI_anniu_blue_s_n.png"),
              pressed=F("UI_anniu_blue_s_p.png"), disabled=F("UI_anniu_blue_s_d.png"), scale=0.5, pressedZoom=True,
              children=[img(None, "UI_zi_fenxiang.png", (75, 35), scale=1.1)]),
        ]))
    return doc(full_root([panel(kids, "UI_zi_chengjiu.png")]), pop_timeline(),
               "Achievements: share a finished one for its reward.")


def tips():
    kids = [
        box("Image_Tips", "UI_bg_neikuang.png", ("50%", "50%"), (400, 150), (30, 30, 60, 60), children=[
            img("Image_icon", "UI_WorldMap_jinbi.png", (200, 104), scale=1.1),
            img("Image_zi", "UI_jinbibuzuzi.png", (200, 44)),
        ]),
    ]
    return doc(full_root(kids), comment="Not-enough notice (coins as laid out; souls and lives swap the pictures).")


def new_skill():
    balls = [("Image_icon_huang", "UI_huangqiu.png", "Big push after the first hit!", True),
             ("Image_icon_lan", "UI_lanqiu.png", "Bounces back after the first hit!", False),
             ("Image_icon_zi", "UI_ziqiu.png", "Stops dead and shakes the field!", False)]
    icons = [img(n, pic, (210, 176), visible=v, children=[text(None, line, (83, -38), size=18)])
             for n, pic, line, v in balls]
    root_panel = img("Image_root", "UI_bg_tanchuang_xiao.png", ("50%", "50%"), children=[
        img("Image_guang", "UI_bg_guang.png", (210, 176), scale=1.15),
        *icons,
        img("Image_biaoti", "UI_bg_biaoti.png", (210, 318), children=[img(None, "UI_zi_xinjineng.png", (170, 48))]),
    ])
    return doc(full_root([root_panel]), comment="A new skill ball: the panel grows out of the chest.")


def dialogue():
    # The dialogue puts its text (320 x 80, from (16, 20)) into "Image_bg".
    kids = [
        box("Image_bg", "UI_WorldMap_countbg.png", ("50%", 210), (352, 120), (22, 10, 106, 26), children=[
            img(None, "houzi_head.png", (44, 150), scale=0.7),
            img(None, "UI_finger.png", (330, 8), scale=0.3, rotation=-20),
        ]),
    ]
    return doc(full_root(kids), comment="Story dialogue between two pages; any touch closes it.")


def layouts():
    return [
        ("UI_SetOut", entry()),
        ("UI_Shop", shop()),
        ("UI_BB", bag()),
        ("UI_MeiRiDengLu", daily()),
        ("UI_XXJL", star_rewards()),
        ("UI_RWJL", mission()),
        ("UI_newCJ", achievements()),
        ("UI_Tips", tips()),
        ("UI_NEWSKILL", new_skill()),
        ("UI_DuiHua", dialogue()),
    ]
