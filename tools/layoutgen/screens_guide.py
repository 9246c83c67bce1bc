"""Tutorials and the story: the guide panel, the monkey's bubble, the ten animated explanations
that play in the guide panel ("guide_act"), and the opening story ("act")."""

import math

from lg import (F, FILE, LARGE, atlas, box, caption_button, doc, full_root, img, key, panel, text, timeline,
                track, w)

# The guide panel's explanation box. An explanation layout is put at (-5, -6) inside it, so the
# explanation draws its content in a box of this size placed at (5, 6) of its own root.
KUANG_W, KUANG_H = 400, 330
STAGE_W, STAGE_H = 380, 250


def guide_panel():
    kids = [
        box("Image_kuang", "UI_bg_neikuang.png", (220, 316), (KUANG_W, KUANG_H), (30, 30, 60, 60)),
        caption_button("Button_anniu", "green", "UI_zi_queding.png", (220, 82)),
    ]
    # No close button: the guide closes itself when its steps are done.
    return doc(full_root([panel(kids, "UI_zi_jiaoxue.png", close=False)]), comment="Guide panel: an explanation and OK.")


def guide_bubble():
    texts = [("Image_jiaoxuezi", "UI_zi_jiaoxue_1.png", True), ("Image_renwuwancheng", "UI_zi_jiaoxue_2.png", False),
             ("Image_yaoshi", "UI_zi_jiaoxue_3.png", False)]
    bubble = img("Image_duihuabg", "UI_bg_duihua.png", (262, 214), size=[420, 120], scale9=True,
                 capInsets=[40, 40, 292, 52], children=[img(n, f, (218, 62), scale=0.92, visible=v) for n, f, v in texts])
    monkey = img("Image_houzi", "houzi_head.png", (70, 300), scale=0.85)
    # "jinru": the monkey pops up and the bubble slides in from the right; "tuichu": both leave.
    tl = timeline([("jinru", 0, 30), ("tuichu", 40, 60)], [
        track("Image_duihuabg", position=[key(0, [720, 214], "backOut"), key(24, [262, 214]), key(40, [262, 214], "backIn"),
                                          key(60, [720, 214])]),
        track("Image_houzi", scale=[key(0, 0.1, "backOut"), key(18, 0.85), key(40, 0.85, "backIn"), key(52, 0.1)],
              opacity=[key(0, 0), key(8, 255), key(44, 255), key(52, 0)]),
    ])
    return doc(full_root([bubble, monkey]), tl, "The monkey's tip during a tutorial; one of the three texts shows.")


# ---------------------------------------------------------------------------------------------
# Explanations


def ball(name, colour, pos, face=True, **fields):
    size = {"yellow": 67, "blue": 37}.get(colour, 52)
    kids = []
    if face:
        fs = 0.77 if colour == "green" else 1.0
        kids.append(img(None if not isinstance(face, str) else face, f"ball_{colour}_face.png", (size / 2, size / 2), scale=fs))
    return img(name, f"ball_{colour}.png", pos, children=kids, **fields)


def finger(pos, **fields):
    return img("Image_finger", "UI_finger.png", pos, anchor=[0.2, 1], scale=0.65, **fields)


def prop_box(name, icon, pos):
    return img(name, "UI_Play_daojukuang.png", pos, scale=0.8, children=[img(None, icon, (44, 46), scale=0.8)])


def explanation(caption, stage, tracks, length, comment, extra=None):
    # The pieces move inside a clip just within the stage's border.
    stage_panel = w("Layout", "Panel_stage", (10, 64), size=[STAGE_W, STAGE_H], backgroundImage=F("UI_bg_gezi.png"),
                    backgroundScale9=True, backgroundCapInsets=[30, 30, 40, 40], children=[
                        w("Layout", "Panel_clip", (5, 5), size=[STAGE_W - 10, STAGE_H - 10], clipping=True, children=stage)])
    content = w("Layout", "Panel_dh", (5, 6), size=[KUANG_W, KUANG_H], children=[
        stage_panel,
        img(None, caption, (KUANG_W / 2, 32), scale=0.88),
        *(extra or []),
    ])
    return doc(full_root([content]), timeline([("guide_act", 0, length)], tracks), comment)


def hold(frame, value):
    return key(frame, value, "hold")


def tap_tracks(frame, at, name="Image_finger"):
    """The finger comes to `at`, taps it (a press and a release) and leaves."""
    x, y = at
    return track(name, position=[key(0, [x + 60, y - 70], "sineOut"), key(frame, [x, y]), key(frame + 8, [x + 4, y - 6]),
                                 key(frame + 16, [x, y]), key(frame + 40, [x + 60, y - 70])],
                 opacity=[key(0, 0), key(frame - 12, 255), key(frame + 24, 255), key(frame + 40, 0)])


def dh_tanqiu():
    # Pull back from the red ball, let go, the red ball knocks the green one into the sea.
    red, green = (110, 110), (280, 150)
    ang = -math.degrees(math.atan2(green[1] - red[1], green[0] - red[0]))
    stage = [
        img("Image_light", "touch_light.png", red, scale=0.35),
        img("Image_arrow", FILE("maps/arrow_0.png"), red, anchor=[0, 0.5], rotation=ang, scale=[0.2, 0.8], opacity=0),
        ball("Image_red", "red", red),
        ball("Image_green", "green", green),
        img("Image_hit", "hit_light.png", (250, 143), opacity=0),
        finger((red[0] + 10, red[1] + 6)),
    ]
    pull = (red[0] - 60, red[1] - 26)
    tracks = [
        track("Image_finger", position=[key(0, [red[0] + 10, red[1] + 6]), key(20, [red[0] + 10, red[1] + 6], "sineInOut"),
                                        key(60, [pull[0] + 10, pull[1] + 6]), key(80, [pull[0] + 10, pull[1] + 6])],
              opacity=[key(0, 0), key(12, 255), key(70, 255), key(80, 0)]),
        track("Image_arrow", scale=[key(20, [0.2, 0.8], "sineInOut"), key(60, [1.3, 1.0]), key(70, [1.3, 1.0]), key(72, [0.2, 0.8])],
              opacity=[key(20, 0), key(26, 255), key(70, 255), key(72, 0)]),
        track("Image_light", opacity=[key(0, 0), key(20, 200), key(70, 200), key(76, 0)]),
        track("Image_red", position=[key(0, list(red)), key(70, list(red), "sineOut"), key(84, [228, 138], "sineOut"),
                                     key(110, [236, 140]), key(160, [236, 140], "hold"), key(180, list(red))],
              opacity=[key(0, 255), key(160, 255), key(168, 0), key(172, 0), key(180, 255)]),
        track("Image_hit", opacity=[key(82, 0), key(84, 255), key(96, 0)], scale=[key(84, 0.6), key(96, 1.4)]),
        track("Image_green", position=[key(0, list(green)), key(84, list(green), "sineOut"), key(120, [440, 200]),
                                       key(172, [440, 200], "hold"), key(174, list(green))],
              rotation=[key(84, 0), key(120, 300), key(174, 0)],
              opacity=[key(0, 255), key(172, 255), key(174, 0), key(180, 255)]),
    ]
    return explanation("UI_zi_dh_tanqiu.png", stage, tracks, 180, "How to shoot: pull back, let go.")


def dh_gengan():
    # Yellow: at the first hit a wave runs ahead and the ball is pushed on.
    stage = [
        ball("Image_green2", "green", (300, 170)),
        ball("Image_green", "green", (200, 120)),
        img("Image_wave", "yellow_wave.png", (210, 120), rotation=90, opacity=0),
        ball("Image_yellow", "yellow", (40, 120)),
    ]
    tracks = [
        track("Image_yellow", position=[key(0, [-40, 120], "sineOut"), key(40, [152, 120], "sineIn"), key(50, [160, 120], "sineOut"),
                                        key(100, [330, 120]), key(150, [330, 120], "hold"), key(152, [-40, 120])]),
        track("Image_wave", position=[key(46, [196, 120], "sineOut"), key(70, [300, 120])],
              scale=[key(46, [1, 0.6]), key(70, [1, 2.2])], opacity=[key(44, 0), key(46, 255), key(70, 0)]),
        track("Image_green", position=[key(0, [200, 120]), key(46, [200, 120], "exponentialOut"), key(90, [430, 110]),
                                       key(150, [430, 110], "hold"), key(152, [200, 120])],
              rotation=[key(46, 0), key(90, 400), key(152, 0)]),
        track("Image_green2", position=[key(0, [300, 170]), key(60, [300, 170], "exponentialOut"), key(100, [420, 230]),
                                        key(150, [420, 230], "hold"), key(152, [300, 170])]),
    ]
    return explanation("UI_zi_dh_gengan.png", stage, tracks, 170, "The yellow ball: a big push after the first hit.")


def dh_suogan():
    # Blue: at the first hit the ball stops and bounces back.
    stage = [
        ball("Image_green", "green", (240, 125)),
        img("Image_hit", "hit_light.png", (214, 125), opacity=0),
        ball("Image_blue", "blue", (60, 125)),
    ]
    tracks = [
        track("Image_blue", position=[key(0, [-30, 125], "sineIn"), key(40, [200, 125], "hold"), key(52, [200, 125], "exponentialOut"),
                                      key(100, [60, 125]), key(150, [60, 125], "hold"), key(152, [-30, 125])],
              scale=[key(40, [0.7, 1.2], "sineOut"), key(50, [1, 1])]),
        track("Image_hit", opacity=[key(38, 0), key(40, 255), key(56, 0)], scale=[key(40, 0.5), key(56, 1.3)]),
        track("Image_green", position=[key(0, [240, 125]), key(40, [240, 125], "sineOut"), key(70, [300, 125]),
                                       key(150, [300, 125], "hold"), key(152, [240, 125])]),
    ]
    return explanation("UI_zi_dh_suogan.png", stage, tracks, 170, "The blue ball: bounces back after the first hit.")


def dh_dinggan():
    # Purple: at the first hit the ball stops dead, the field shakes and the balls around fly.
    stage = [
        w("Layout", "Panel_field", (0, 0), size=[STAGE_W, STAGE_H], children=[
            ball("Image_green1", "green", (230, 60)),
            ball("Image_green2", "green", (250, 190)),
            ball("Image_green", "green", (230, 125)),
            img("Image_boom", "hammer_efct_act_0.png", (205, 125), opacity=0),
            ball("Image_purple", "purple", (40, 125)),
        ]),
    ]
    shake = [key(0, [0, 0])]
    for i, (dx, dy) in enumerate([(6, -4), (-6, 3), (5, 4), (-4, -3), (3, 2), (0, 0)]):
        shake.append(key(46 + 3 * (i + 1), [dx, dy]))
    tracks = [
        track("Panel_field", position=[key(0, [0, 0]), key(46, [0, 0])] + shake[1:]),
        track("Image_purple", position=[key(0, [-30, 125], "sineIn"), key(44, [180, 125]), key(150, [180, 125], "hold"),
                                        key(152, [-30, 125])]),
        track("Image_boom", opacity=[key(42, 0), key(44, 255), key(70, 0)], scale=[key(44, 0.6), key(70, 1.6)]),
        track("Image_green", position=[key(0, [230, 125]), key(44, [230, 125], "exponentialOut"), key(80, [400, 125]),
                                       key(150, [400, 125], "hold"), key(152, [230, 125])]),
        track("Image_green1", position=[key(0, [230, 60]), key(48, [230, 60], "exponentialOut"), key(84, [330, -20]),
                                        key(150, [330, -20], "hold"), key(152, [230, 60])]),
        track("Image_green2", position=[key(0, [250, 190]), key(48, [250, 190], "exponentialOut"), key(84, [350, 280]),
                                        key(150, [350, 280], "hold"), key(152, [250, 190])]),
    ]
    return explanation("UI_zi_dh_dinggan.png", stage, tracks, 170, "The purple ball: stops dead and shakes the field.")


def dh_bushu():
    # Extra shots: tap the prop, it flies to the counter, 1 becomes 3.
    stage = [
        img(None, "UI_zi_shengyu.png", (150, 190)),
        atlas("AtlasLabel_one", "1", "gold", (230, 190)),
        atlas("AtlasLabel_three", "3", "gold", (230, 190), opacity=0),
        img(None, "UI_zi_bu.png", (292, 188)),
        prop_box(None, "UI_daoju_jiabushu.png", (190, 56)),
        img("Image_fly", "UI_daoju_jiabushu.png", (190, 58), scale=0.65, opacity=0),
        finger((196, 60)),
    ]
    tracks = [
        tap_tracks(30, (196, 60)),
        track("Image_fly", position=[key(40, [190, 58], "sineIn"), key(80, [230, 190])],
              rotation=[key(40, 0), key(80, 540)], scale=[key(40, 0.65), key(60, 1.1), key(80, 0.4)],
              opacity=[key(38, 0), key(40, 255), key(78, 255), key(82, 0)]),
        track("AtlasLabel_one", opacity=[key(0, 255), key(80, 255), key(82, 0), key(150, 0), key(152, 255)]),
        track("AtlasLabel_three", opacity=[key(0, 0), key(80, 0), key(82, 255), key(150, 255), key(152, 0)],
              scale=[key(82, 1.8, "backOut"), key(100, 1.0)]),
    ]
    return explanation("UI_zi_dh_bushu.png", stage, tracks, 170, "Extra shots: two more shots from the prop bar.")


def dh_qingchu():
    # The hammer: tap the prop, tap a ball, the hammer comes down and the ball breaks.
    crush = [key(0, F("ball_green.png"))] + [key(66 + 5 * i, F(f"ball_green_crush_{i}.png")) for i in range(5)]
    stage = [
        ball("Image_green", "green", (250, 140), face="Image_face"),
        img("Image_flash", "hammer_efct_act_1.png", (250, 140), opacity=0),
        # Turned about the end of its handle: upright when raised, its head on the ball at 0.
        img("Image_hammer", "UI_daoju_xingxing.png", (292, 100), anchor=[0.8, 0.2], rotation=50, opacity=0),
        prop_box(None, "UI_daoju_xingxing.png", (90, 56)),
        finger((96, 60)),
    ]
    tracks = [
        tap_tracks(24, (96, 60)),
        track("Image_hammer", opacity=[key(40, 0), key(46, 255), key(84, 255), key(92, 0)],
              rotation=[key(46, 50, "backIn"), key(64, -4), key(74, -4, "sineOut"), key(84, 30)]),
        track("Image_flash", opacity=[key(62, 0), key(64, 255), key(80, 0)], scale=[key(64, 0.5), key(80, 1.3)]),
        track("Image_green", image=crush + [key(100, F("ball_green.png"))],
              opacity=[key(0, 255), key(88, 255), key(94, 0), key(130, 0), key(140, 255)]),
        track("Image_face", visible=[key(0, True), key(64, False), key(130, True)]),
    ]
    return explanation("UI_zi_dh_qingchu.png", stage, tracks, 160, "The hammer: tap it, then tap a ball to break it.")


def dh_yidong():
    # The hand: tap the prop, take a ball, put it down somewhere better, tap yes.
    stage = [
        ball("Image_green", "green", (270, 180)),
        img("Image_hand", "UI_daoju_shouqiu.png", (300, 210), scale=0.7, opacity=0),
        img("Image_yes", "prop_hand_yes.png", (198, 166), opacity=0),
        img("Image_no", "prop_hand_no.png", (254, 166), opacity=0),
        prop_box(None, "UI_daoju_shouqiu.png", (70, 56)),
        finger((76, 60)),
    ]
    tracks = [
        tap_tracks(20, (76, 60)),
        track("Image_hand", position=[key(40, [320, 230], "sineOut"), key(56, [280, 200]), key(66, [280, 200], "sineInOut"),
                                      key(96, [236, 120]), key(130, [236, 120])],
              opacity=[key(36, 0), key(42, 255), key(100, 255), key(106, 0)]),
        track("Image_green", position=[key(0, [270, 180]), key(66, [270, 180], "sineInOut"), key(96, [226, 100]),
                                       key(160, [226, 100], "hold"), key(162, [270, 180])],
              scale=[key(60, 1.0), key(66, 1.2), key(96, 1.2), key(100, 1.0)]),
        track("Image_yes", position=[key(100, [198, 166])], opacity=[key(98, 0), key(104, 255), key(140, 255), key(146, 0)],
              scale=[key(124, 1.0), key(130, 0.85), key(136, 1.0)]),
        track("Image_no", position=[key(100, [254, 166])], opacity=[key(98, 0), key(104, 255), key(140, 255), key(146, 0)]),
    ]
    # A second finger taps the yes button.
    tap = img("Image_finger2", "UI_finger.png", (202, 168), anchor=[0.2, 1], scale=0.65, opacity=0)
    stage.append(tap)
    tracks.append(track("Image_finger2", position=[key(104, [244, 120], "sineOut"), key(124, [202, 168]), key(132, [204, 164]),
                                                   key(150, [244, 120])],
                        opacity=[key(104, 0), key(114, 255), key(140, 255), key(150, 0)]))
    return explanation("UI_zi_dh_yidong.png", stage, tracks, 170, "The hand: move a ball, then tap yes.")


def dh_heiqiu():
    # The black ball must not fall into the sea: it costs two shots.
    stage = [
        img(None, FILE("Levels/lv_sea.png"), (340, 125), size=[100, 260]),
        ball("Image_black", "black", (220, 125)),
        img("Image_splash", "wave_0.png", (330, 125), opacity=0),
        ball("Image_red", "red", (60, 125)),
        img("Image_minus", "UI_jian2.png", (200, 170), opacity=0),
    ]
    splash = [key(72 + 5 * i, F(f"wave_{i}.png")) for i in range(7)]
    tracks = [
        track("Image_red", position=[key(0, [-30, 125], "sineIn"), key(40, [166, 125], "sineOut"), key(70, [190, 125]),
                                     key(150, [190, 125], "hold"), key(152, [-30, 125])]),
        track("Image_black", position=[key(0, [220, 125]), key(40, [220, 125], "sineOut"), key(72, [330, 125])],
              scale=[key(66, 1.0), key(76, 0.3)], opacity=[key(0, 255), key(72, 255), key(76, 0), key(150, 0), key(156, 255)]),
        track("Image_splash", image=splash, opacity=[key(70, 0), key(72, 255), key(104, 255), key(108, 0)]),
        track("Image_minus", position=[key(96, [240, 150], "backOut"), key(116, [240, 190]), key(140, [240, 200])],
              scale=[key(96, 0.2, "backOut"), key(112, 1.2)], opacity=[key(94, 0), key(96, 255), key(132, 255), key(146, 0)]),
    ]
    return explanation("UI_zi_dh_heiqiu.png", stage, tracks, 170, "The black ball costs two shots if it is lost.")


def dh_yuanqiu():
    # The brown ball: stop near it and it charges.
    stage = [
        img("Image_range", "scanrange_2.png", (250, 125), scale=1.0, opacity=190),
        ball("Image_brown", "brown", (250, 125)),
        ball("Image_red", "red", (40, 125)),
        img("Image_hit", "hit_light.png", (200, 125), opacity=0),
    ]
    tracks = [
        track("Image_range", rotation=[key(0, 0), key(170, 128)]),
        track("Image_red", position=[key(0, [-30, 125], "sineOut"), key(44, [184, 125]), key(80, [184, 125], "exponentialOut"),
                                     key(110, [-40, 125]), key(150, [-40, 125], "hold"), key(152, [-30, 125])],
              rotation=[key(80, 0), key(110, -300), key(152, 0)]),
        track("Image_brown", position=[key(0, [250, 125]), key(64, [250, 125], "backIn"), key(80, [222, 125]),
                                       key(100, [222, 125], "sineInOut"), key(140, [250, 125])],
              scale=[key(56, 1.0), key(64, [1.2, 0.85]), key(80, 1.0)]),
        track("Image_hit", opacity=[key(78, 0), key(80, 255), key(94, 0)], scale=[key(80, 0.5), key(94, 1.4)]),
    ]
    return explanation("UI_zi_dh_yuanqiu.png", stage, tracks, 170, "The brown ball charges a ball that stops close to it.")


def dh_shanqiu():
    # The pink ball: roll into its beam and it catches the ball.
    stage = [
        img("Image_beam", "scanrange_1.png", (270, 125), rotation=-150, opacity=200),
        ball("Image_pink", "pink", (270, 125)),
        ball("Image_red", "red", (40, 125)),
        img("Image_puff", "cloud_act_0.png", (196, 125), opacity=0),
    ]
    puff = [key(70 + 5 * i, F(f"cloud_act_{i}.png")) for i in range(6)]
    tracks = [
        # It sweeps the left side and looks straight at the red ball as it stops there.
        track("Image_beam", rotation=[key(0, -140, "sineInOut"), key(50, -180, "hold"), key(80, -180, "sineInOut"),
                                      key(125, -215, "sineInOut"), key(170, -140)]),
        track("Image_red", position=[key(0, [-30, 125], "sineOut"), key(50, [196, 125])],
              scale=[key(60, 1.0, "backIn"), key(74, 0.0), key(150, 0.0), key(152, 1.0)]),
        track("Image_puff", image=puff, opacity=[key(68, 0), key(70, 255), key(100, 255), key(104, 0)]),
    ]
    return explanation("UI_zi_dh_shanqiu.png", stage, tracks, 170, "The pink ball catches a ball in its beam.")


# ---------------------------------------------------------------------------------------------
# The opening story


def story():
    def pct(y):
        return f"{y}%"

    stars = [img(f"Image_star{i}", "CG_star.png", (x, pct(y)), scale=s) for i, (x, y, s) in
             enumerate([(150, 74, 0.8), (240, 78, 1.0), (330, 74, 0.8)], 1)]
    kids = [
        w("Layout", "Panel_tian", (0, 0), size=["100%", "100%"], backgroundColor="#8fd8ff"),
        w("Layout", "Panel_hai", (0, 0), size=["100%", "45%"], backgroundColor="#3eaaff"),
        img("Image_bg", "CG_bg_1.png", (240, "58%")),
        *stars,
        img("Image_cloud", "CG_cloud_dark.png", (700, pct(80))),
        img("Image_green1", "CG_ball_green_1.png", (110, pct(50))),
        img("Image_green2", "CG_ball_green_1.png", (370, pct(50)), scale=[-1, 1]),
        img("Image_black", "CG_ball_black.png", (300, pct(115))),
        img("Image_red", "CG_ball_red.png", (240, pct(47))),
        img("Image_kuang", "CG_kuang.png", (240, pct(27)), children=[
            img("Image_text1", "CG_text_1.png", (220, 66)),
            img("Image_text2", "CG_text_2.png", (220, 66), scale=0.86, opacity=0),
            img("Image_text3", "CG_text_3.png", (220, 66), scale=0.94, opacity=0),
        ]),
    ]

    def at(x, y):
        return [x, pct(y)]

    # 0-200: a sunny day, friends bouncing, the stars shine. 200-380: a storm cloud, the black
    # ball takes the stars and runs. 380-600: the red ball sets off to win them back.
    tracks = [
        track("Image_kuang", position=[key(0, at(240, -12), "backOut"), key(24, at(240, 27))]),
        track("Image_text1", opacity=[key(0, 0), key(20, 255), key(190, 255), key(204, 0)]),
        track("Image_text2", opacity=[key(204, 0), key(218, 255), key(374, 255), key(388, 0)]),
        track("Image_text3", opacity=[key(388, 0), key(402, 255)]),
        track("Image_bg", color=[key(0, "#ffffff"), key(200, "#ffffff", "sineInOut"), key(240, "#8f96b8"),
                                 key(380, "#8f96b8", "sineInOut"), key(430, "#ffffff")]),
        track("Panel_hai", color=[key(0, "#ffffff"), key(200, "#ffffff", "sineInOut"), key(240, "#8f96b8"),
                                  key(380, "#8f96b8", "sineInOut"), key(430, "#ffffff")]),
        track("Panel_tian", color=[key(0, "#ffffff"), key(200, "#ffffff", "sineInOut"), key(240, "#8f96b8"),
                                   key(380, "#8f96b8", "sineInOut"), key(430, "#ffffff")]),
        track("Image_cloud", position=[key(0, at(700, 80)), key(190, at(700, 80), "sineOut"), key(240, at(290, 82)),
                                       key(370, at(290, 82), "sineIn"), key(430, at(-260, 84))]),
        track("Image_black", position=[key(0, at(300, 115)), key(236, at(300, 115), "bounceOut"), key(270, at(300, 66)),
                                       key(330, at(300, 66), "sineIn"), key(336, at(300, 70), "sineOut"), key(380, at(640, 74))],
              rotation=[key(330, 0), key(380, 40)]),
        track("Image_red", position=[key(0, at(240, 47)), key(20, at(240, 48), "sineInOut"), key(50, at(240, 47), "sineInOut"),
                                     key(80, at(240, 48), "sineInOut"), key(110, at(240, 47)), key(250, at(240, 47), "sineOut"),
                                     key(262, at(212, 46)), key(400, at(212, 46), "backOut"), key(424, at(240, 52), "bounceOut"),
                                     key(444, at(240, 47)), key(490, at(240, 47), "sineIn"), key(560, at(620, 47))],
              scale=[key(400, [1, 1], "sineOut"), key(410, [1.15, 0.85], "sineOut"), key(424, [0.92, 1.1]), key(444, [1, 1])],
              rotation=[key(490, 0, "sineIn"), key(560, 400)]),
        track("Image_green1", image=[key(0, F("CG_ball_green_1.png")), key(240, F("CG_ball_green_2.png")),
                                     key(430, F("CG_ball_green_1.png"))],
              position=[key(0, at(110, 50), "sineInOut"), key(30, at(110, 52), "sineInOut"), key(60, at(110, 50), "sineInOut"),
                        key(90, at(110, 52), "sineInOut"), key(120, at(110, 50)), key(430, at(110, 50), "sineInOut"),
                        key(450, at(110, 53), "sineInOut"), key(470, at(110, 50), "sineInOut"), key(490, at(110, 53), "sineInOut"),
                        key(510, at(110, 50))]),
        track("Image_green2", image=[key(0, F("CG_ball_green_1.png")), key(240, F("CG_ball_green_2.png")),
                                     key(430, F("CG_ball_green_1.png"))],
              position=[key(0, at(370, 50), "sineInOut"), key(40, at(370, 52), "sineInOut"), key(70, at(370, 50), "sineInOut"),
                        key(100, at(370, 52), "sineInOut"), key(130, at(370, 50)), key(440, at(370, 50), "sineInOut"),
                        key(460, at(370, 53), "sineInOut"), key(480, at(370, 50), "sineInOut"), key(500, at(370, 53), "sineInOut"),
                        key(520, at(370, 50))]),
    ]
    for i, (x, y, s) in enumerate([(150, 74, 0.8), (240, 78, 1.0), (330, 74, 0.8)], 1):
        tracks.append(track(f"Image_star{i}",
                            scale=[key(0, s, "sineInOut"), key(40 + 10 * i, s * 1.15, "sineInOut"), key(100, s, "sineInOut"),
                                   key(150, s * 1.15, "sineInOut"), key(200, s)],
                            position=[key(0, at(x, y)), key(266 + 8 * i, at(x, y), "sineIn"), key(300 + 8 * i, at(300, 66))],
                            opacity=[key(0, 255), key(300 + 8 * i, 255), key(306 + 8 * i, 0)]))
    return doc(full_root(kids), timeline([("act", 0, 600)], tracks),
               "The opening story, played once as the game starts for the first time.")


def layouts():
    return [
        ("UI_JiaoXue", guide_panel()),
        ("UI_JiaoXue1", guide_bubble()),
        ("UI_DH_tanqiu", dh_tanqiu()),
        ("UI_DH_gengan", dh_gengan()),
        ("UI_DH_suogan", dh_suogan()),
        ("UI_DH_dinggan", dh_dinggan()),
        ("UI_DH_bushu", dh_bushu()),
        ("UI_DH_qingchu", dh_qingchu()),
        ("UI_DH_yidong", dh_yidong()),
        ("UI_DH_heiqiu", dh_heiqiu()),
        ("UI_DH_yuanqiu", dh_yuanqiu()),
        ("UI_DH_shanqiu", dh_shanqiu()),
        ("CG", story()),
    ]
