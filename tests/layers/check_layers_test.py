#!/usr/bin/env python3
"""The layer checker on small trees: a good tree passes, and each planted
include that reaches up fails it, named by file and line."""
import io
import os
import pathlib
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# Every kind of include the rules allow, one file each.
GOOD_TREE = {
    "engine/core/node.h": ['#include <vector>', '#include "engine/core/ref.h"'],
    "engine/core/ref.h": [],
    "host/host_activity.h": ['#include "engine/core/ref.h"'],
    "host/jni/jni_host.cpp": ['#include "host/host_activity.h"'],
    "game/common/kestu_common.h": ['#include "host/host_activity.h"', '#include "game/persistence/dictionary.h"'],
    "game/persistence/dictionary.h": ['#include "game/common/kestu_common.h"'],
    "game/economy/shop_manager.cpp": ['#include "game/online/ad_manager.h"', '#include "game/ui/game_helper.h"',
                                      '#include "shop_manager.h"', '#include "../common/kestu_common.h"'],
    "game/online/ad_manager.h": ['#include "game/economy/shop_manager.h"'],
    "game/ui/game_helper.h": ['#include "game/common/kestu_common.h"',
                              '// #include "game/battle/game.h" (a comment, not an include)'],
    "game/battle/game.h": ['#include "game/ui/game_helper.h"', '#include "game/persistence/dictionary.h"'],
    "game/battle/game_hud.cpp": ['#  include "game/battle/game.h"'],
    "game/app/application.cpp": ['#include "game/battle/game.h"', '#include "game/economy/shop_manager.h"'],
    "game/CMakeLists.txt": ['#include "apps/not_source.h"'],
}

# (file it goes into, include line, what the report names)
PLANTED = [
    ("game/economy/shop_manager.cpp", '#include "game/battle/game.h"', "tier 2"),
    ("game/ui/game_helper.h", '#include "game/app/application.h"', "tier 3"),
    ("game/battle/game_hud.cpp", '#include "game/app/main_scene.h"', "tier 3"),
    ("game/persistence/dictionary.h", '#include "game/economy/shop_manager.h"', "tier 1"),
    ("game/common/kestu_common.h", '#include <game/ui/game_helper.h>', "tier 1"),
    ("game/online/ad_manager.h", '#include "../battle/game.h"', "game/battle/game.h"),
    ("game/economy/shop_manager.cpp", '#include "game/extra/thing.h"', "no tier"),
    ("game/extra/thing.cpp", '#include "game/common/kestu_common.h"', "no tier"),
    ("game/app/application.cpp", '#include "apps/zombie-defence/game_session.h"', "apps"),
    ("engine/core/node.h", '#include "game/common/kestu_common.h"', "game/common"),
    ("engine/core/node.h", '#include "host/host_activity.h"', "host/host_activity.h"),
    ("engine/core/node.h", '#include "apps/zombie-defence/game_session.h"', "apps"),
    ("host/jni/jni_host.cpp", '#include "game/ui/game_helper.h"', "game/ui"),
    ("host/host_activity.h", '#include "apps/zombie-defence/game_session.h"', "apps"),
]


def write_tree(root, tree):
    for rel, lines in tree.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write("#pragma once\n" + "".join(line + "\n" for line in lines))


def run_checker(root):
    out = io.StringIO()
    with redirect_stdout(out):
        rc = check_layers.main(["check_layers.py", root, "--pairs"])
    return rc, out.getvalue()


class CheckLayersTest(unittest.TestCase):
    def test_good_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, GOOD_TREE)
            rc, out = run_checker(root)
            self.assertEqual(rc, 0, out)
            self.assertIn("0 folder pairs reach up, 0 includes", out)

    def test_each_planted_include_fails(self):
        for file, include, named in PLANTED:
            with self.subTest(file=file, include=include), tempfile.TemporaryDirectory() as root:
                tree = dict(GOOD_TREE)
                tree[file] = tree.get(file, []) + [include]
                write_tree(root, tree)
                rc, out = run_checker(root)
                self.assertEqual(rc, 1, out)
                # The planted line comes after "#pragma once" and the tree's own lines.
                line = len(tree[file]) + 1
                self.assertIn(f"{file}:{line}: ", out)
                self.assertIn(named, out)
                self.assertIn("1 folder pairs reach up, 1 includes", out)

    def test_pairs_are_counted_by_folder(self):
        with tempfile.TemporaryDirectory() as root:
            tree = dict(GOOD_TREE)
            tree["game/ui/top_layer.cpp"] = ['#include "game/battle/game.h"', '#include "game/battle/game.h"']
            tree["game/ui/game_helper.cpp"] = ['#include "game/app/application.h"']
            write_tree(root, tree)
            rc, out = run_checker(root)
            self.assertEqual(rc, 1)
            self.assertIn("pair game/ui -> game/battle: 2", out)
            self.assertIn("pair game/ui -> game/app: 1", out)
            self.assertIn("2 folder pairs reach up, 3 includes", out)


if __name__ == "__main__":
    unittest.main()
