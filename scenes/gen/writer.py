"""Writes a built scene as a file a person can read: repeated subtrees become definitions used by
instances, and the JSON is laid out one object per line or block.

A definition is an object's content (its components and children, and whatever else it shares);
an instance names its definition and gives its own name, tag, active flag, transform and rect, and
may override values at JSON pointers into the definition:

  {"instance": "window", "name": "w3", "position": [0.4, 1.2, 0], "overrides": {"/components/0/color": "#fff"}}

The area modules build plain trees; find_repeats() finds the repeats, so the modules need not.
expand() turns a written file back into the plain tree (the loader does the same in C++).
"""

import copy
import json

# The members an instance gives itself; everything else comes from its definition.
OWN = ("name", "tag", "active", "position", "rotation", "scale", "rect")
# A near-copy becomes an instance when its overrides are at most this share of its own size.
OVERRIDE_SHARE = 0.4
# Keys whose values fix what a thing is: near-copies must agree on them.
KIND_KEYS = ("type", "shape", "behaviour", "bodyType", "kind", "style")


def canon(v):
    return json.dumps(v, sort_keys=True, ensure_ascii=False, separators=(",", ":"))


def content(o):
    return {k: v for k, v in o.items() if k not in OWN}


def own(o):
    return {k: o[k] for k in OWN if k in o}


def nontrivial(body):
    return bool(body.get("components") or body.get("children"))


def shape_of(v):
    """The structure of a value with its leaves blanked, kinds kept: near-copies share it."""
    if isinstance(v, dict):
        return "{" + ",".join(k + ":" + (canon(x) if k in KIND_KEYS else shape_of(x))
                              for k, x in sorted(v.items())) + "}"
    if isinstance(v, list):
        return "[" + ",".join(shape_of(x) for x in v) + "]"
    return type(v).__name__


def is_plain_list(v):
    """Numbers, points and keys: replaced whole, never element by element."""
    return isinstance(v, list) and all(not isinstance(x, dict) for x in v)


def pointer_key(k):
    return str(k).replace("~", "~0").replace("/", "~1")


def diff(base, other, at=""):
    """JSON pointers with the values that turn `base` into `other`; both have the same shape."""
    if base == other:
        return {}
    if isinstance(base, dict) and isinstance(other, dict) and base.keys() == other.keys():
        out = {}
        for k in base:
            out.update(diff(base[k], other[k], at + "/" + pointer_key(k)))
        return out
    if (isinstance(base, list) and isinstance(other, list) and len(base) == len(other)
            and not is_plain_list(base)):
        out = {}
        for i, (a, b) in enumerate(zip(base, other)):
            out.update(diff(a, b, at + "/" + str(i)))
        return out
    return {at: other}


def walk_objects(objs):
    for o in objs:
        yield o
        yield from walk_objects(o.get("children", []))


def find_repeats(doc):
    """The scene with every repeated object subtree written once, as a definition, and used by instances."""
    roots = list(doc.get("templates", [])) + list(doc["objects"])
    bodies = {}      # canonical content -> content
    uses = {}        # canonical content -> how often it occurs
    groups = {}      # shape -> canonical contents of that shape, in first-seen order
    for o in walk_objects(roots):
        body = content(o)
        if not nontrivial(body):
            continue
        key = canon(body)
        if key not in bodies:
            bodies[key] = body
            groups.setdefault(shape_of(body), []).append(key)
        uses[key] = uses.get(key, 0) + 1

    defs = {}        # definition name -> written content
    def_of = {}      # canonical content -> definition name
    names = set()

    def base_for(key):
        """The content this one is written against: itself when it repeats, else a near-copy's."""
        if uses[key] >= 2:
            return key, {}
        candidates = groups[shape_of(bodies[key])]
        best = None
        for other in candidates:
            if other == key:
                continue
            over = diff(bodies[other], bodies[key])
            size = len(canon(over))
            if size <= OVERRIDE_SHARE * len(key) and (best is None or size < best[2]):
                best = (other, over, size)
        if best is None:
            return None, None
        # Write both against the one used more (first seen on a tie), so each near-copy group has one base.
        other = best[0]
        first = candidates.index(other) < candidates.index(key)
        if uses[other] > uses[key] or (uses[other] == uses[key] and first):
            return other, best[1]
        return key, {}

    def define(key, hint):
        if key in def_of:
            return def_of[key]
        name, n = hint, 2
        while name in names:
            name, n = "%s-%d" % (hint, n), n + 1
        names.add(name)
        def_of[key] = name
        defs[name] = None  # reserved, so definitions keep first-use order
        defs[name] = write_content(bodies[key])
        return name

    def write_content(body):
        out = dict(body)
        if "children" in out:
            out["children"] = [write(c) for c in out["children"]]
        return out

    def write(o):
        body = content(o)
        if not nontrivial(body):
            return o
        key = canon(body)
        base, over = base_for(key)
        if base is None:
            out = own(o)
            out.update(write_content(body))
            return out
        inst = {"name": o["name"], "instance": define(base, o["name"])}
        inst.update(own(o))
        if over:
            inst["overrides"] = over
        return inst

    out = {"name": doc["name"]}
    written_templates = [write(o) for o in doc.get("templates", [])]
    written_objects = [write(o) for o in doc["objects"]]
    inline_single_uses(defs, written_templates, written_objects)
    if defs:
        out["definitions"] = defs
    out["clips"] = doc.get("clips", [])
    out["templates"] = written_templates
    out["objects"] = written_objects
    return out


def written_twice(doc):
    """Names of objects whose content (components and children) is written out more than once."""
    objs = list(doc.get("templates", [])) + list(doc["objects"])
    objs += [dict(d, name="definition " + n) for n, d in doc.get("definitions", {}).items()]
    seen, twice = {}, []
    for o in walk_objects(objs):
        body = content(o)
        if "instance" in o or not nontrivial(body):
            continue
        key = canon(body)
        if key in seen:
            twice.append(o["name"] + " (as " + seen[key] + ")")
        else:
            seen[key] = o["name"]
    return twice


def instances_in(objs):
    for o in walk_objects(objs):
        if "instance" in o:
            yield o


def inline_single_uses(defs, templates, objects):
    """A definition used once, as it is, is written in place: it saves nothing and hides the content."""
    while True:
        holders = [templates, objects] + [d["children"] for d in defs.values() if "children" in d]
        uses = {}
        for objs in holders:
            for o in instances_in(objs):
                uses.setdefault(o["instance"], []).append(o)
        single = [n for n in defs if len(uses.get(n, [])) == 1 and "overrides" not in uses[n][0]]
        if not single:
            return
        for name in single:
            o = uses[name][0]
            body = defs.pop(name)
            placed = own(o)
            o.clear()
            o.update(placed)
            o.update(body)


def expand(doc):
    """The plain tree a written file stands for (what the loader builds from)."""
    defs = doc.get("definitions", {})
    done = {}

    def expanded_def(name, chain):
        if name in chain:
            raise ValueError("definitions form a cycle: " + " -> ".join(chain + [name]))
        if name not in done:
            body = dict(defs[name])
            if "children" in body:
                body["children"] = [expand_obj(c, chain + [name]) for c in body["children"]]
            done[name] = body
        return done[name]

    def expand_obj(o, chain):
        if "instance" not in o:
            out = dict(o)
            if "children" in out:
                out["children"] = [expand_obj(c, chain) for c in out["children"]]
            return out
        out = copy.deepcopy(expanded_def(o["instance"], chain))
        out.update(own(o))
        for at, value in o.get("overrides", {}).items():
            parts = [p.replace("~1", "/").replace("~0", "~") for p in at.split("/")[1:]]
            holder = out
            for p in parts[:-1]:
                holder = holder[int(p)] if isinstance(holder, list) else holder[p]
            last = parts[-1]
            if isinstance(holder, list):
                holder[int(last)] = value
            else:
                if last not in holder:
                    raise KeyError(at)
                holder[last] = value
        return out

    out = {k: v for k, v in doc.items() if k != "definitions"}
    out["templates"] = [expand_obj(o, []) for o in doc.get("templates", [])]
    out["objects"] = [expand_obj(o, []) for o in doc["objects"]]
    return out


# ---- layout: one object per line or block ----

WIDTH = 120


def dumps(doc):
    return layout(doc, 0) + "\n"


def is_leaf(v):
    """Values with no objects inside (a component of plain values, a list of points): one line each."""
    if isinstance(v, dict):
        return all(not isinstance(x, dict) and (not isinstance(x, list) or is_leaf(x)) for x in v.values())
    if isinstance(v, list):
        return all(not isinstance(x, dict) and (not isinstance(x, list) or is_leaf(x)) for x in v)
    return True


def layout(v, indent, lead=0):
    """`v` written at depth `indent`, after `lead` characters of its own line (a member's key). What fits
    the width, and every leaf, takes one line; else each member or item takes a line (or a block) of its
    own, one column deeper, and the closing bracket ends the last one."""
    flat = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    if not isinstance(v, (dict, list)) or not v or indent + lead + len(flat) <= WIDTH or is_leaf(v):
        return flat
    pad = "\n" + " " * (indent + 1)
    if isinstance(v, list):
        return "[" + pad + ("," + pad).join(layout(x, indent + 1) for x in v) + "]"
    items = []
    for k, x in v.items():
        head = json.dumps(k, ensure_ascii=False) + ": "
        items.append(head + layout(x, indent + 1, len(head)))
    return "{" + pad + ("," + pad).join(items) + "}"
