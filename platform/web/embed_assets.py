#!/usr/bin/env python3
"""Writes the kit's browser-side files into a C++ source, served from memory.

Usage: embed_assets.py OUT.cpp (URL CONTENT-TYPE SOURCE)...
"""
import sys

out, *triples = sys.argv[1:]
with open(out, "w", encoding="utf-8") as f:
    f.write('#include "platform/web/assets.h"\n\nnamespace vok::web {\n\n')
    f.write("std::optional<Asset> kitAsset(std::string_view path) {\n")
    for i in range(0, len(triples), 3):
        url, ctype, source = triples[i : i + 3]
        text = open(source, encoding="utf-8").read()
        assert ')VOKASSET"' not in text
        f.write(f'  if (path == "{url}")\n')
        f.write(f'    return Asset{{"{ctype}; charset=utf-8", R"VOKASSET({text})VOKASSET"}};\n')
    f.write("  return std::nullopt;\n}\n\n")
    f.write("std::vector<std::string_view> kitAssetPaths() {\n  return {")
    f.write(", ".join(f'"{triples[i]}"' for i in range(0, len(triples), 3)))
    f.write("};\n}\n\n}  // namespace vok::web\n")
