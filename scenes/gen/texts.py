"""The player-visible texts of the scenes, read from the game's string tables in lang/: en(key) is
the English text a widget carries; zh(key) the Traditional Chinese of the few widgets that carry
Chinese in the scene itself (the quake panel's caption, the change-mode hint, the title)."""

import json
import os

LANG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "lang")


def _table(language):
    with open(os.path.join(LANG, language + ".json"), encoding="utf-8") as f:
        return json.load(f)


_EN = _table("en")
_ZH = _table("zh-TW")


def en(key):
    return _EN[key]


def zh(key):
    return _ZH[key]


def keyed(widget, key):
    """Gives the text widget of `widget` the English text of `key` and the key itself, so that the game
    shows the row of the device's language."""
    t = next(c for c in widget["components"] if c.get("type") == "text")
    t["text"] = en(key)
    t["key"] = key
    return widget
