#!/usr/bin/env python3
"""The link check on small made-up repositories: each broken kind of link
is caught, and what is not a link (code, other sites) is left alone."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

PAGE = """# Sound and sync

## Pictures in step, as a viewer meets them

## The desktop's `--window`

## Twice
## Twice
"""


class LinkCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.root, "docs"))
        self.write("docs/sound.md", PAGE)
        self.write("docs/scenes.png", "")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, name, text):
        with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
            f.write(text)

    def problems(self, readme):
        self.write("README.md", readme)
        return check_links.check(self.root, [os.path.join(self.root, "README.md"),
                                             os.path.join(self.root, "docs", "sound.md")])

    def test_links_that_resolve_pass(self):
        readme = "\n".join([
            "![strip](docs/scenes.png) and [sync](docs/sound.md)",
            "[in step](docs/sound.md#pictures-in-step-as-a-viewer-meets-them)",
            "[window](docs/sound.md#the-desktops---window) [again](docs/sound.md#twice-1)",
            "[here](#top) [site](https://example.org/x) [mail](mailto:a@b.c)",
            "# Top",
            "`[not a link](missing.md)`",
            "",
            "    [indented code](missing.md)",
            "",
            "```",
            "[fenced code](missing.md)",
            "```",
            "[ref]: docs/sound.md",
        ])
        self.assertEqual(self.problems(readme), [])

    def test_each_broken_link_is_named(self):
        cases = [
            ("[a](docs/missing.md)", "names no file"),
            ("![a](docs/missing.png)", "names no file"),
            ("[a](docs/sound.md#no-such-heading)", "names no heading"),
            ("[a](docs/sound.md#twice-2)", "names no heading"),
            ("[a](#nowhere)", "names no heading"),
            ("[a](../outside.md)", "leads out of the repository"),
            ("[ref]: docs/missing.md", "names no file"),
            ("text [a](docs/sound.md) then [b](docs/gone.png \"title\")", "names no file"),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                found = self.problems("# Readme\n\n" + line + "\n")
                self.assertEqual(len(found), 1, found)
                self.assertIn("README.md:3:", found[0])
                self.assertIn(expected, found[0])

    @unittest.skipIf(shutil.which("git") is None, "git is not installed")
    def test_a_file_left_out_of_git_is_named(self):
        subprocess.run(["git", "init", "-q", self.root], check=True)
        self.write(".gitignore", "docs/scenes.png\n")
        found = self.problems("![a](docs/scenes.png) [b](docs/sound.md)\n")
        self.assertEqual(len(found), 1, found)
        self.assertIn("docs/scenes.png names a file git does not carry", found[0])


if __name__ == "__main__":
    unittest.main()
