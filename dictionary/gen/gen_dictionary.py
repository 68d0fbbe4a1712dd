#!/usr/bin/env python3
"""Generates the dictionary's C++ from the table declarations in dictionary/schema/*.tbl.

For every table it writes a header with the record type and the thread's buffer, access
and relation objects, and a source with the table's metadata; plus one registry source
and an umbrella header. The output is plain C++ marked "generated, do not edit".
Any inconsistency in the declarations stops the build with a message naming the line.

usage: gen_dictionary.py OUTDIR FILE.tbl...
"""
import os
import re
import sys

RULES = {"none": "None", "clear": "Clear", "restrict": "Restrict", "cascade": "Cascade",
         "dbrestrict": "DbRestrict", "dbcascade": "DbCascade"}
KINDS = {"primary": "Primary", "unique": "Unique", "dup": "Duplicates"}
INT_TYPES = {"uint8": "std::uint8_t", "int16": "std::int16_t", "uint16": "std::uint16_t",
             "int32": "std::int32_t", "uint32": "std::uint32_t"}
META_TYPES = {"uint8": "UInt8", "int16": "Int16", "uint16": "UInt16", "int32": "Int32",
              "uint32": "UInt32", "date": "Date", "time": "Time", "text": "Text",
              "ztext": "ZText", "decimal": "Decimal"}


class DeclError(Exception):
    pass


class Table:
    def __init__(self, label, prefix, sql, alias, local, where):
        self.label, self.prefix, self.sql, self.alias, self.local = label, prefix, sql, alias, local
        self.where = where
        self.fields, self.keys, self.relations, self.rules, self.defaults = [], [], [], [], []
        self.index = -1

    def field_index(self, name, where):
        for i, f in enumerate(self.fields):
            if f["name"] == name:
                return i
        raise DeclError(f"{where}: {self.label} has no field {name}")


def cstr(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def split_free(line):
    parts = line.split("|")
    return parts[0].split(), [p.strip() for p in parts[1:]]


def parse(paths):
    tables = []
    cur = None
    for path in paths:
        with open(path, encoding="utf-8") as fh:
            for n, raw in enumerate(fh, 1):
                where = f"{os.path.basename(path)}:{n}"
                line = raw.strip()
                if not line or line.startswith("#"):
                    continue
                words, free = split_free(line)
                kw = words[0]
                if kw == "table":
                    opts = words[2:]
                    label = words[1]
                    get = lambda k: opts[opts.index(k) + 1] if k in opts else None
                    cur = Table(label, get("prefix"), get("sql"), get("alias"), "local" in opts, where)
                    if not cur.prefix or not cur.sql:
                        raise DeclError(f"{where}: table needs prefix and sql")
                    tables.append(cur)
                    continue
                if cur is None:
                    raise DeclError(f"{where}: '{kw}' before any table")
                if kw == "field":
                    name, typ = words[1], words[2]
                    f = {"name": name, "type": typ, "len": 0, "digits": 0, "places": 0,
                         "autoinc": "autoinc" in words[3:], "meaning": free[0] if free else ""}
                    args = [w for w in words[3:] if w != "autoinc"]
                    if typ in ("text", "ztext"):
                        f["len"] = int(args[0])
                    elif typ == "decimal":
                        f["digits"], f["places"] = int(args[0]), int(args[1])
                    elif typ not in INT_TYPES and typ not in ("date", "time"):
                        raise DeclError(f"{where}: unknown type {typ}")
                    if any(x["name"] == name for x in cur.fields):
                        raise DeclError(f"{where}: field {name} declared twice")
                    cur.fields.append(f)
                elif kw == "key":
                    colon = words.index(":")
                    head, comps = words[1:colon], words[colon + 1:]
                    k = {"name": head[0], "kind": KINDS[head[1]], "nocase": "nocase" in head,
                         "noempty": "noempty" in head, "dbdup": "dbdup" in head,
                         "msg": head[head.index("name") + 1] if "name" in head else head[0],
                         "autonum": head[head.index("autonum") + 1] if "autonum" in head else None,
                         "comps": [(c.lstrip("-"), c.startswith("-")) for c in comps], "where": where}
                    cur.keys.append(k)
                elif kw == "relation":
                    opts = words[2:]
                    get = lambda k: opts[opts.index(k) + 1]
                    links = [tuple(l.split("=")) for l in opts[opts.index("link") + 1:]]
                    cur.relations.append({"table": words[1], "key": get("key"),
                                          "update": RULES[get("update")], "delete": RULES[get("delete")],
                                          "links": links, "child": False, "where": where})
                elif kw == "child":
                    cur.relations.append({"table": words[1], "child": True, "where": where,
                                          "key": None, "update": "None", "delete": "None", "links": []})
                elif kw == "rule":
                    field, kind = words[1], words[2]
                    r = {"field": field, "kind": kind, "low": "", "high": "", "list": "",
                         "text": free[0], "message": free[1], "where": where}
                    if kind == "range":
                        r["low"], r["high"] = words[3], words[4]
                    elif kind in ("upper", "lower"):
                        r["low"] = words[3]
                    elif kind == "list":
                        r["list"] = line.split("|")[0].split(None, 3)[3].strip()
                    else:
                        raise DeclError(f"{where}: unknown rule kind {kind}")
                    cur.rules.append(r)
                elif kw == "default":
                    cur.defaults.append({"field": words[1], "value": free[0] if free else "", "where": where})
                elif kw == "note":
                    pass
                else:
                    raise DeclError(f"{where}: unknown statement {kw}")
    return tables


def check(tables):
    by_label = {t.label: t for t in tables}
    if len(by_label) != len(tables):
        raise DeclError("a table label is declared twice")
    for i, t in enumerate(sorted(tables, key=lambda t: t.label)):
        t.index = i
    for t in tables:
        names = {f["name"] for f in t.fields}
        for k in t.keys:
            if k["name"] in names:
                raise DeclError(f"{k['where']}: key {k['name']} has the name of a field")
            for c, _ in k["comps"]:
                t.field_index(c, k["where"])
            if k["autonum"] and k["autonum"] not in [c for c, _ in k["comps"]]:
                raise DeclError(f"{k['where']}: autonum {k['autonum']} is not a component")
        for r in t.relations:
            if r["table"] not in by_label:
                raise DeclError(f"{r['where']}: unknown table {r['table']}")
            if r["child"]:
                continue
            other = by_label[r["table"]]
            keys = [k["name"] for k in other.keys]
            if r["key"] not in keys:
                raise DeclError(f"{r['where']}: {other.label} has no key {r['key']}")
            for a, b in r["links"]:
                t.field_index(a, r["where"])
                other.field_index(b, r["where"])
        for r in t.rules:
            t.field_index(r["field"], r["where"])
        for d in t.defaults:
            t.field_index(d["field"], d["where"])
        if t.alias and t.alias not in by_label:
            raise DeclError(f"{t.where}: alias of unknown table {t.alias}")
    return by_label


def cpp_type(f):
    t = f["type"]
    if t in INT_TYPES:
        return INT_TYPES[t]
    if t == "date":
        return "vok::Date"
    if t == "time":
        return "vok::Time"
    if t == "text":
        return f"vok::Text<{f['len']}>"
    if t == "ztext":
        return f"vok::ZText<{f['len']}>"
    return f"vok::Dec<{f['digits']}, {f['places']}>"


BANNER = "// Generated by dictionary/gen/gen_dictionary.py from dictionary/schema. Do not edit.\n"


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def gen_header(t):
    lo = t.label.lower()
    out = [BANNER, "#pragma once\n", '#include "dictionary/table_support.h"\n\n', "namespace vok::dict {\n\n"]
    out.append(f"// {t.label}: record buffer of one row (prefix {t.prefix}).\n")
    out.append(f"struct {t.label}_Record {{\n")
    for f in t.fields:
        comment = f"  // {f['meaning']}" if f["meaning"] else ""
        out.append(f"  {cpp_type(f)} {f['name']}{{}};{comment}\n")
    for i, k in enumerate(t.keys):
        out.append(f"  static constexpr vok::table::KeyId {k['name']}{{{t.index}, {i}}};\n")
    out.append("};\n\n")
    out.append(f"extern const vok::table::TableMeta {t.label}_meta;\n\n")
    out.append("}  // namespace vok::dict\n\n")
    out.append(f"extern thread_local vok::dict::{t.label}_Record {t.label};\n")
    out.append(f"extern thread_local vok::table::FileAccess ACCESS_{t.label};\n")
    out.append(f"extern thread_local vok::table::RelationAccess RELATE_{t.label};\n")
    return "".join(out)


def gen_source(t, by_label):
    L = t.label
    out = [BANNER, f'#include "dictionary/tables/{L.lower()}.h"\n\n', "#include <cstddef>\n\n",
           # The table's own namespace keeps its arrays apart from other tables' when several
           # generated files are compiled as one unit (unity build).
           f"namespace vok::dict {{\nnamespace {{\nnamespace {L}_parts {{\n\nusing namespace vok::table;\n",
           f"using R = {L}_Record;\n\n"]
    out.append("constexpr FieldMeta fields[] = {\n")
    for f in t.fields:
        dec = ("nullptr, nullptr" if f["type"] != "decimal" else
               f"&decimalGet<{f['digits']}, {f['places']}>, &decimalSet<{f['digits']}, {f['places']}>")
        out.append(f"  {{{cstr(f['name'])}, FieldType::{META_TYPES[f['type']]}, {f['len']}, {f['digits']}, "
                   f"{f['places']}, offsetof(R, {f['name']}), {'true' if f['autoinc'] else 'false'}, {dec}}},\n")
    out.append("};\n\n")
    for i, k in enumerate(t.keys):
        comps = ", ".join(f"{{{t.field_index(c, '')}, {'true' if d else 'false'}}}" for c, d in k["comps"])
        out.append(f"constexpr KeyComponent key{i}[] = {{{comps}}};\n")
    if t.keys:
        out.append("constexpr KeyMeta keys[] = {\n")
        for i, k in enumerate(t.keys):
            auto = 0
            if k["autonum"]:
                auto = [c for c, _ in k["comps"]].index(k["autonum"]) + 1
            out.append(f"  {{{cstr(k['name'])}, {cstr(k['msg'])}, KeyKind::{k['kind']}, "
                       f"{'true' if k['nocase'] else 'false'}, {'true' if k['noempty'] else 'false'}, "
                       f"{'true' if k['dbdup'] else 'false'}, {auto}, key{i}}},\n")
        out.append("};\n\n")
    rels = t.relations
    for i, r in enumerate(rels):
        if r["links"]:
            other = by_label[r["table"]]
            links = ", ".join(f"{{{t.field_index(a, '')}, {other.field_index(b, '')}}}" for a, b in r["links"])
            out.append(f"constexpr LinkMeta links{i}[] = {{{links}}};\n")
    if rels:
        out.append("constexpr RelationMeta relations[] = {\n")
        for i, r in enumerate(rels):
            other = by_label[r["table"]]
            key = -1 if r["child"] else [k["name"] for k in other.keys].index(r["key"])
            links = f"links{i}" if r["links"] else "{}"
            out.append(f"  {{{other.index}, {'true' if r['child'] else 'false'}, {key}, Rule::{r['update']}, "
                       f"Rule::{r['delete']}, {links}}},\n")
        out.append("};\n\n")
    src = by_label[t.alias] if t.alias and not t.rules else t
    rules = src.rules
    if rules:
        kinds = {"range": "Range", "upper": "Upper", "lower": "Lower", "list": "List"}
        out.append("constexpr FieldRuleMeta rules[] = {\n")
        for r in rules:
            out.append(f"  {{{t.field_index(r['field'], r['where'])}, CheckKind::{kinds[r['kind']]}, "
                       f"{cstr(r['low'])}, {cstr(r['high'])}, {cstr(r['list'])}, {cstr(r['text'])}, "
                       f"{cstr(r['message'])}}},\n")
        out.append("};\n\n")
    defaults = (by_label[t.alias] if t.alias and not t.defaults else t).defaults
    if defaults:
        out.append("constexpr DefaultMeta defaults[] = {\n")
        for d in defaults:
            out.append(f"  {{{t.field_index(d['field'], d['where'])}, {cstr(d['value'])}}},\n")
        out.append("};\n\n")
    alias = by_label[t.alias].index if t.alias else -1
    out.append(f"}}  // namespace {L}_parts\n}}  // namespace\n\n")
    parts = f"{L}_parts::"
    out.append(f"const vok::table::TableMeta {L}_meta = {{{t.index}, {cstr(L)}, {cstr(t.prefix)}, {cstr(t.sql)}, "
               f"{alias}, {'true' if t.local else 'false'}, sizeof({L}_Record), {parts}fields, "
               f"{parts + 'keys' if t.keys else '{}'}, {parts + 'relations' if rels else '{}'}, "
               f"{parts + 'rules' if rules else '{}'}, {parts + 'defaults' if defaults else '{}'}}};\n\n")
    out.append("}  // namespace vok::dict\n\n")
    out.append(f"thread_local vok::dict::{L}_Record {L};\n")
    out.append(f"thread_local vok::table::FileAccess ACCESS_{L}(vok::dict::{L}_meta, &{L}, vok::dict::registry());\n")
    out.append(f"thread_local vok::table::RelationAccess RELATE_{L}(ACCESS_{L});\n")
    return "".join(out)


def identity_key(t):
    """The key the access layer finds a row by (TableMeta::identityKey): the primary key, else the first unique."""
    for k in t.keys:
        if k["kind"] == "Primary" and not k["dbdup"]:
            return k
    for k in t.keys:
        if k["kind"] != "Duplicates" and not k["dbdup"]:
            return k
    return None


def param_type(f):
    t = f["type"]
    if t in ("text", "ztext"):
        return "std::string_view"
    if t == "decimal":
        return "const vok::Decimal&"
    return cpp_type(f)


def gen_reads(t):
    """dictionary/reads/<table>.h: the row by its key, typed by the key's components."""
    L = t.label
    out = [BANNER, "#pragma once\n", "#include <string_view>\n\n",
           f'#include "dictionary/tables/{L.lower()}.h"\n', '#include "platform/table/row_query.h"\n',
           '#include "platform/table/row_read.h"\n\n',
           "// The table of the record type, for the typed row queries (table::Rows and the others).\n",
           f"namespace vok::table {{\ntemplate <>\nstruct TableOf<vok::dict::{L}_Record> {{\n",
           f"  static FileAccess& access() {{ return ACCESS_{L}; }}\n}};\n}}  // namespace vok::table\n\n",
           "namespace vok::dict {\n\n"]
    k = identity_key(t)
    if k:
        fields = {f["name"]: f for f in t.fields}
        comps = [c for c, _ in k["comps"]]
        params = "".join(f", {param_type(fields[c])} {c}" for c in comps)
        out.append(f"// The {L} row of {k['name']} into `into`; not found (and `into` cleared) when there is none.\n")
        out.append(f"inline vok::table::RowRead readRow({L}_Record& into{params},\n"
                   "                                vok::table::ReadLock lock = vok::table::ReadLock::None) {\n")
        out.append(f"  {L}_Record key{{}};\n")
        out += [f"  key.{c} = {c};\n" for c in comps]
        out.append(f"  return vok::table::readRowByIdentity(ACCESS_{L}, &key, &into, lock);\n}}\n\n")
    out.append("}  // namespace vok::dict\n")
    return "".join(out)


def gen_registry(tables):
    ordered = sorted(tables, key=lambda t: t.index)
    out = [BANNER, '#include "dictionary/tables.h"\n#include "dictionary/library/vokglob.h"\n'
           '#include "platform/base/thread_start.h"\n\n', "namespace vok::dict {\nnamespace {\n\n",
           "const vok::table::TableMeta* const allTables[] = {\n"]
    out += [f"  &{t.label}_meta,\n" for t in ordered]
    out.append("};\n\nvok::table::FileAccess& accessOf(std::uint16_t index) {\n  switch (index) {\n")
    out += [f"    case {t.index}: return ACCESS_{t.label};\n" for t in ordered]
    out.append("  }\n  return ACCESS_DUMMY;\n}\n\n")
    out.append("vok::table::RelationAccess& relationOf(std::uint16_t index) {\n  switch (index) {\n")
    out += [f"    case {t.index}: return RELATE_{t.label};\n" for t in ordered]
    out.append("  }\n  return RELATE_DUMMY;\n}\n\n}  // namespace\n\n")
    out.append("const vok::table::Registry& registry() {\n"
               "  static const vok::table::Registry r{allTables, &accessOf, &relationOf};\n"
               "  // Threads the window runtime starts build their table objects before anything else.\n"
               "  static const bool hooked = (vok::addThreadStartHook(reinterpret_cast<const void*>(&DictionaryInit),"
               " &DictionaryInit), true);\n  (void)hooked;\n"
               "  // A unit of work (a web request) starts with empty buffers and globals.\n"
               "  static const bool cleared = (vok::addWorkStartHook(reinterpret_cast<const void*>(&DictionaryClear),"
               " &DictionaryClear), true);\n  (void)cleared;\n  return r;\n}\n\n")
    out.append("}  // namespace vok::dict\n")
    return "".join(out)


def gen_umbrella(tables):
    out = [BANNER, "#pragma once\n"]
    out += [f'#include "dictionary/tables/{t.label.lower()}.h"\n' for t in sorted(tables, key=lambda t: t.label)]
    return "".join(out)


def main():
    if sys.argv[1] == "--list":
        tables = parse(sorted(sys.argv[2:]))
        names = [f"dictionary/tables/{t.label.lower()}.{ext}" for t in tables for ext in ("cpp", "h")]
        names += [f"dictionary/reads/{t.label.lower()}.h" for t in tables]
        print(";".join(names + ["dictionary/registry.cpp", "dictionary/tables.h"]))
        return
    outdir, paths = sys.argv[1], sys.argv[2:]
    try:
        tables = parse(sorted(paths))
        by_label = check(tables)
    except DeclError as e:
        sys.exit(f"dictionary: {e}")
    os.makedirs(os.path.join(outdir, "dictionary", "tables"), exist_ok=True)
    os.makedirs(os.path.join(outdir, "dictionary", "reads"), exist_ok=True)
    for t in tables:
        base = os.path.join(outdir, "dictionary", "tables", t.label.lower())
        write_if_changed(base + ".h", gen_header(t))
        write_if_changed(base + ".cpp", gen_source(t, by_label))
        write_if_changed(os.path.join(outdir, "dictionary", "reads", t.label.lower() + ".h"), gen_reads(t))
    write_if_changed(os.path.join(outdir, "dictionary", "registry.cpp"), gen_registry(tables))
    write_if_changed(os.path.join(outdir, "dictionary", "tables.h"), gen_umbrella(tables))


if __name__ == "__main__":
    main()
