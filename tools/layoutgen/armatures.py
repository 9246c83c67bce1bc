"""The skeletal animations (docs/armature-format.md): the revive monkey, the sad ball of the
defeat popup, the win celebration, the current-level hint on the map and the start burst of the
level entry. Their pictures come from the sheets loaded at start-up."""

import math


def bone(name, frame=None, parent=None, pos=None, z=None, anchor=None, offset=None, displays=None, **fields):
    b = {"name": name}
    if parent:
        b["parent"] = parent
    if pos is not None:
        b["position"] = list(pos)
    for k, v in fields.items():
        b[k] = v
    if z is not None:
        b["z"] = z
    if displays is None and frame is not None:
        d = {"file": frame[5:]} if frame.startswith("file:") else {"frame": frame}
        if anchor is not None:
            d["anchor"] = list(anchor)
        if offset is not None:
            d["offset"] = list(offset)
        displays = [d]
    if displays is not None:
        b["displays"] = displays
    return b


def k(frame, **fields):
    d = {"frame": frame}
    for name, v in fields.items():
        d[name] = list(v) if isinstance(v, tuple) else v
    return d


def armature_file(name, bones, animations, atlases=None):
    doc = {"version": 1}
    if atlases:
        doc["atlases"] = atlases
    doc["armatures"] = [{"name": name, "fps": 60, "bones": bones, "animations": animations}]
    return doc


def houzi_fuhuo():
    """The monkey holds out a beating heart: "fuhuo", looped."""
    bones = [
        bone("root", pos=(0, -20)),
        bone("tail", "houzi_tail.png", "root", (46, -30), z=-2, anchor=(0.1, 0.2)),
        bone("leg_l", "houzi_leg.png", "root", (-24, -52), z=-1, anchor=(0.5, 0.9)),
        bone("leg_r", "houzi_leg.png", "root", (24, -52), z=-1, anchor=(0.5, 0.9)),
        bone("body", "houzi_body.png", "root", (0, 0)),
        bone("head", "houzi_head.png", "body", (0, 72), z=1, anchor=(0.5, 0.3)),
        # The heart rests on the hands, in front of the arms.
        bone("heart", "houzi_heart.png", "body", (0, -22), z=4, scale=1.1),
        bone("arm_l", "houzi_arm_l.png", "body", (-40, 34), z=3, anchor=(0.5, 0.9), rotation=-38),
        bone("arm_r", "houzi_arm_r.png", "body", (40, 34), z=3, anchor=(0.5, 0.9), rotation=38),
        bone("spark_1", "houzi_sparkle.png", "heart", (-44, 30), z=1, scale=0),
        bone("spark_2", "houzi_sparkle.png", "heart", (42, -18), z=1, scale=0),
    ]
    beat = [k(0, scale=1.1), k(8, scale=1.3, ease="sineOut"), k(18, scale=1.1), k(26, scale=1.24, ease="sineOut"),
            k(36, scale=1.1), k(90, scale=1.1)]
    anim = {"name": "fuhuo", "duration": 90, "loop": True, "bones": {
        "root": [k(0, position=(0, -20), ease="sineInOut"), k(45, position=(0, -14), ease="sineInOut"), k(90, position=(0, -20))],
        "head": [k(0, rotation=-6, ease="sineInOut"), k(45, rotation=6, ease="sineInOut"), k(90, rotation=-6)],
        "tail": [k(0, rotation=-8, ease="sineInOut"), k(45, rotation=10, ease="sineInOut"), k(90, rotation=-8)],
        "arm_l": [k(0, rotation=-38, ease="sineInOut"), k(45, rotation=-32, ease="sineInOut"), k(90, rotation=-38)],
        "arm_r": [k(0, rotation=38, ease="sineInOut"), k(45, rotation=32, ease="sineInOut"), k(90, rotation=38)],
        "heart": beat,
        "spark_1": [k(0, scale=0), k(10, scale=1.0, rotation=45, ease="sineIn"), k(24, scale=0, rotation=90), k(90, scale=0)],
        "spark_2": [k(0, scale=0), k(40, scale=0, ease="sineOut"), k(50, scale=0.9, rotation=45, ease="sineIn"),
                    k(64, scale=0, rotation=90), k(90, scale=0)],
    }}
    return armature_file("houzi_fuhuo", bones, [anim])


def tanqiu():
    """The sad ball of the defeat popup, a bandage on, stars going round its head: "shibai", looped."""
    bones = [
        bone("shadow", "tanqiu_shadow.png", None, (0, -62), z=-1, scale=[1.0, 0.32], opacity=160),
        # The body stands on its bottom, so that its sighs squash it against the ground.
        bone("body", "tanqiu_body.png", None, (0, -61), anchor=(0.5, 0.0)),
        bone("light", "tanqiu_light.png", "body", (0, 61), z=1),
        bone("face", None, "body", (0, 55), z=2, displays=[{"frame": "tanqiu_face.png"}, {"frame": "tanqiu_face_cry.png"}]),
        bone("tear", "tanqiu_tear.png", "face", (-30, -8), z=1, opacity=0),
        bone("bandage", "tanqiu_bandage.png", "body", (34, 101), z=3, rotation=-32),
    ]
    for i in range(3):
        bones.append(bone(f"star_{i}", "tanqiu_star.png", "body", (0, 139), z=4, scale=0.8))
    anim_bones = {
        "body": [k(0, scale=(1, 1), ease="sineInOut"), k(30, scale=(1.05, 0.95), ease="sineInOut"), k(60, scale=(1, 1), ease="sineInOut"),
                 k(90, scale=(1.05, 0.95), ease="sineInOut"), k(120, scale=(1, 1))],
        "shadow": [k(0, scale=(1.0, 0.32), ease="sineInOut"), k(30, scale=(1.06, 0.3), ease="sineInOut"),
                   k(60, scale=(1.0, 0.32), ease="sineInOut"), k(90, scale=(1.06, 0.3), ease="sineInOut"), k(120, scale=(1.0, 0.32))],
        "face": [k(0, display=0), k(40, display=1), k(100, display=0)],
        "tear": [k(0, opacity=0), k(44, position=(-30, -8), opacity=0, ease="sineIn"), k(50, position=(-30, -12), opacity=255, ease="sineIn"),
                 k(86, position=(-34, -62), opacity=0), k(120, opacity=0)],
    }
    # Three stars on an ellipse over the head, a third of the way apart.
    for i in range(3):
        keys = []
        for s in range(9):
            a = 2 * math.pi * (s / 8 + i / 3)
            keys.append(k(s * 15, position=(round(46 * math.cos(a), 1), round(139 + 12 * math.sin(a), 1)),
                          scale=round(0.8 + 0.2 * math.sin(a), 2), **({"ease": "linear"} if s < 8 else {})))
        anim_bones[f"star_{i}"] = keys
    anim = {"name": "shibai", "duration": 120, "loop": True, "bones": anim_bones}
    return armature_file("tanqiu", bones, [anim])


def tianmishiguang():
    """The win celebration, played once: the red ball jumps up cheering under confetti, the banner
    pops in, then everything but the banner fades, so that the banner ends where the win popup's
    title goes when the popup lifts it (the banner stands at (-10, 57) from the animation's place)."""
    bx, by = -10, 57
    bones = [
        bone("light", "tmsg_light.png", None, (bx, by - 40), z=-2, opacity=0, scale=0.3),
        bone("ball", "tmsg_ball.png", None, (bx, -70), z=-1, scale=0),
        bone("banner", "tmsg_banner.png", None, (bx, by), z=1, scale=0),
        bone("star_l", "tmsg_star.png", None, (bx - 170, by + 10), z=2, scale=0),
        bone("star_r", "tmsg_star.png", None, (bx + 170, by + 10), z=2, scale=0),
    ]
    confetti = [(-150, 0.0), (-95, 0.35), (-40, 0.7), (20, 0.15), (75, 0.5), (130, 0.85), (-120, 0.6), (100, 0.25)]
    for i, (x, _) in enumerate(confetti):
        bones.append(bone(f"confetti_{i}", f"tmsg_confetti_{i % 4}.png", None, (bx + x, 260), z=3, opacity=0))
    end = 110
    anim_bones = {
        "light": [k(0, opacity=0, scale=0.3, rotation=0, ease="sineOut"), k(20, opacity=230, scale=1.2, rotation=30),
                  k(80, opacity=230, scale=1.25, rotation=110, ease="sineIn"), k(end, opacity=0, scale=1.3, rotation=140)],
        "ball": [k(0, position=(bx, -120), scale=0, ease="backOut"), k(18, position=(bx, -70), scale=1.0, ease="sineOut"),
                 k(30, position=(bx, -50), scale=(0.95, 1.05), ease="sineIn"), k(42, position=(bx, -70), scale=(1.08, 0.92), ease="sineOut"),
                 k(54, position=(bx, -50), scale=1.0, ease="sineIn"), k(66, position=(bx, -70), scale=(1.08, 0.92), ease="sineOut"),
                 k(78, position=(bx, -62), scale=1.0, ease="sineIn"), k(96, position=(bx, -80), scale=0.6, opacity=255),
                 k(end, position=(bx, -90), scale=0.3, opacity=0)],
        "banner": [k(0, scale=0), k(12, scale=0, ease="backOut"), k(30, scale=1.08, ease="sineInOut"), k(40, scale=1.0), k(end, scale=1.0)],
        "star_l": [k(0, scale=0), k(24, scale=0, ease="backOut"), k(36, scale=0.9, rotation=-20), k(90, scale=0.9, rotation=-10, ease="sineIn"),
                   k(end, scale=0, rotation=40)],
        "star_r": [k(0, scale=0), k(28, scale=0, ease="backOut"), k(40, scale=0.9, rotation=20), k(90, scale=0.9, rotation=10, ease="sineIn"),
                   k(end, scale=0, rotation=-40)],
    }
    for i, (x, t) in enumerate(confetti):
        start = int(8 + t * 30)
        drift = 30 if i % 2 else -30
        anim_bones[f"confetti_{i}"] = [
            k(0, opacity=0), k(start, position=(bx + x, 260), rotation=0, opacity=255),
            k(start + 70, position=(bx + x + drift, -40), rotation=540 + 90 * i, opacity=255, ease="sineIn"),
            k(min(start + 80, end - 1), position=(bx + x + drift, -80), rotation=640 + 90 * i, opacity=0), k(end, opacity=0)]
    anim = {"name": "tianmishiguang", "duration": end, "loop": False, "bones": anim_bones}
    return armature_file("tianmishiguang", bones, [anim])


def xuanguantishi():
    """The glow that marks the current level on the map, looped. It is put at (30, 10) in the
    level button, whose middle is (36, 36): the rings are centred 6 across and 26 up."""
    cx, cy = 6, 26
    bones = [
        bone("ring_1", "file:images/circle.png", None, (cx, cy), z=1, scale=0.9, opacity=0),
        bone("ring_2", "file:images/circle.png", None, (cx, cy), z=1, scale=0.9, opacity=0),
        bone("spark_1", "houzi_sparkle.png", None, (cx - 30, cy + 26), z=2, scale=0),
        bone("spark_2", "houzi_sparkle.png", None, (cx + 32, cy - 18), z=2, scale=0),
    ]
    anim = {"name": "xuanguantishi", "duration": 60, "loop": True, "bones": {
        "ring_1": [k(0, scale=0.9, opacity=230, ease="sineOut"), k(60, scale=1.55, opacity=0)],
        "ring_2": [k(0, scale=1.22, opacity=115, ease="sineOut"), k(30, scale=1.55, opacity=0, ease="hold"),
                   k(31, scale=0.9, opacity=230, ease="sineOut"), k(60, scale=1.22, opacity=115)],
        "spark_1": [k(0, scale=0), k(8, scale=0.7, rotation=45, ease="sineIn"), k(20, scale=0, rotation=90), k(60, scale=0)],
        "spark_2": [k(0, scale=0), k(30, scale=0), k(38, scale=0.6, rotation=45, ease="sineIn"), k(50, scale=0, rotation=90),
                    k(60, scale=0)],
    }}
    return armature_file("xuanguantishi", bones, [anim])


def kaishiyouxi_texiao():
    """The burst over the Play button as a level starts, played once (the entry popup removes it
    a second later)."""
    bones = [
        bone("flash", "hit_light.png", None, (0, 0), scale=0.5, opacity=0),
        bone("ring", "file:images/circle.png", None, (0, 0), z=1, scale=0.4, opacity=0),
        bone("heart", "UI_WIN_xin.png", None, (0, 0), z=3, scale=1.0, opacity=0),
    ]
    rays = 8
    for i in range(rays):
        bones.append(bone(f"star_{i}", "tmsg_star.png", None, (0, 0), z=2, scale=0.3, opacity=0))
    anim_bones = {
        "flash": [k(0, scale=0.5, opacity=255, ease="sineOut"), k(24, scale=4.0, opacity=0)],
        "ring": [k(0, scale=0.4, opacity=255, ease="exponentialOut"), k(36, scale=3.2, opacity=0)],
        "heart": [k(0, scale=1.0, opacity=255, ease="backIn"), k(16, scale=0.0, opacity=255), k(17, opacity=0)],
    }
    for i in range(rays):
        a = 2 * math.pi * i / rays + math.pi / rays
        far = 110 if i % 2 else 80
        anim_bones[f"star_{i}"] = [
            k(0, position=(0, 0), scale=0.2, opacity=255, rotation=0, ease="exponentialOut"),
            k(30, position=(round(far * math.cos(a), 1), round(far * math.sin(a), 1)), scale=0.42, rotation=180, opacity=255,
              ease="sineIn"),
            k(50, position=(round((far + 20) * math.cos(a), 1), round((far + 20) * math.sin(a), 1)), scale=0.1, rotation=260,
              opacity=0)]
    anim = {"name": "kaishiyouxi_texiao", "duration": 50, "loop": False, "bones": anim_bones}
    return armature_file("kaishiyouxi_texiao", bones, [anim])


def armatures():
    return {
        "animation/houzi_fuhuo.ExportJson": houzi_fuhuo(),
        "animation/tanqiu.ExportJson": tanqiu(),
        "animation/tianmishiguang/tianmishiguang.ExportJson": tianmishiguang(),
        "animation/xuanguantishi.ExportJson": xuanguantishi(),
        "animation/kaishiyouxi_texiao/kaishiyouxi_texiao.ExportJson": kaishiyouxi_texiao(),
    }
