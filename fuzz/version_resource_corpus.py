#!/usr/bin/env python3
"""Writes the crafted inputs of the version-resource fuzz target to
tests/data/fuzz/version_resource/: two good images as seeds and images spoiled in one
place each. Run it again after changing it and commit the files it writes."""

import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests/data/fuzz/version_resource"

RSRC_ADDRESS = 0x2000
RSRC_OFFSET = 0x400
PE_OFFSET = 0x80


def align(data, n=4):
    return data + b"\0" * (-len(data) % n)


def node(key, value=b"", value_length=None, type_=1, children=(), length=None, terminate_key=True):
    """One node: length, value length, type, UTF-16 key, value, children, 32-bit aligned."""
    body = key.encode("utf-16-le") + (b"\0\0" if terminate_key else b"")
    body = align(b"\0" * 6 + body) + value
    for child in children:
        body = align(body) + child
    if value_length is None:
        value_length = len(value) // 2 if type_ == 1 else len(value)
    return struct.pack("<HHH", len(body) if length is None else length, value_length, type_) + body[6:]


def text(key, string, **kw):
    return node(key, (string + "\0").encode("utf-16-le", "surrogatepass"), **kw)


def version_info(strings, translations=((0x0409, 1252),), block="040904e4", root_length=None):
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, 0x10002, 0x30004, 0x10002, 0x30004, 0x3F, 0, 0x40004, 1, 0, 0, 0)
    table = node(block, children=strings)
    pairs = b"".join(struct.pack("<HH", *t) for t in translations)
    var = node("VarFileInfo", children=[node("Translation", pairs, type_=0)])
    return node("VS_VERSION_INFO", fixed, type_=0, children=[node("StringFileInfo", children=[table]), var],
                length=root_length)


GOOD_STRINGS = [text("CompanyName", "Sample Company"), text("ProductName", "Sample Product"),
                text("ProductVersion", "3.1")]


def resource_tree(version, type_target=None, name_target=None, lang_target=None, counts=(0, 1),
                  data_address=None, data_size=None):
    """Root with the version type only; three levels of one entry each, then the data."""
    root = struct.pack("<IIIHH", 0, 0, 0, *counts) + struct.pack("<II", 16, 0x80000000 | 0x18)
    names = struct.pack("<IIIHH", 0, 0, 0, 0, 1) + struct.pack("<II", 1, 0x80000000 | 0x30 if name_target is None else name_target)
    langs = struct.pack("<IIIHH", 0, 0, 0, 0, 1) + struct.pack("<II", 0x0409, 0x48 if lang_target is None else lang_target)
    if type_target is not None:
        root = root[:20] + struct.pack("<I", type_target)
    entry = struct.pack("<IIII", RSRC_ADDRESS + 0x58 if data_address is None else data_address,
                        len(version) if data_size is None else data_size, 0, 0)
    tree = root + names + langs + entry
    return tree + b"\0" * (0x58 - len(tree)) + version


def image(tree, plus=True, sections=2, optional_size=None, resource_address=RSRC_ADDRESS, directories=16,
          rsrc_raw_size=None, rsrc_offset=RSRC_OFFSET, lfanew=PE_OFFSET):
    raw_size = len(align(tree, 0x200))
    dos = b"MZ" + b"\0" * 0x3A + struct.pack("<I", lfanew) + b"\0" * (PE_OFFSET - 0x40)
    opt_size = (240 if plus else 224) if optional_size is None else optional_size
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x8664 if plus else 0x14C, sections, 0, 0, 0, opt_size, 0x22)
    opt = struct.pack("<HHIIIII", 0x20B if plus else 0x10B, 0, 0x200, raw_size, 0, 0x1000, 0x1000)
    opt += struct.pack("<Q", 0x140000000) if plus else struct.pack("<II", RSRC_ADDRESS, 0x400000)
    opt += struct.pack("<II6HIIIIHH", 0x1000, 0x200, 4, 0, 0, 0, 4, 0, 0, 0x3000, 0x200, 0, 2, 0)
    opt += struct.pack("<4Q", *[0x100000] * 4) if plus else struct.pack("<4I", *[0x100000] * 4)
    opt += struct.pack("<II", 0, directories)
    dirs = [(0, 0)] * 16
    dirs[2] = (resource_address, len(tree))
    opt += b"".join(struct.pack("<II", *d) for d in dirs)
    text_section = b".text\0\0\0" + struct.pack("<IIIIIIHHI", 1, 0x1000, 0x200, 0x200, 0, 0, 0, 0, 0x60000020)
    rsrc_section = b".rsrc\0\0\0" + struct.pack("<IIIIIIHHI", len(tree), RSRC_ADDRESS,
                                               raw_size if rsrc_raw_size is None else rsrc_raw_size,
                                               rsrc_offset, 0, 0, 0, 0, 0x40000040)
    headers = dos + coff + opt + text_section + rsrc_section
    body = headers + b"\0" * (0x200 - len(headers)) + b"\xc3" + b"\0" * 0x1FF
    return body + align(tree, 0x200)


def main():
    good = version_info(GOOD_STRINGS)
    cases = {
        "good_pe32plus.exe": image(resource_tree(good)),
        "good_pe32.exe": image(resource_tree(good), plus=False),
        "bare_version_block.bin": good,
        "empty.bin": b"",
        "truncated_dos_header.exe": image(resource_tree(good))[:30],
        "truncated_pe_header.exe": image(resource_tree(good))[:PE_OFFSET + 12],
        "e_lfanew_beyond_file.exe": image(resource_tree(good), lfanew=0x7FFFFFF0),
        "e_lfanew_wraps.exe": image(resource_tree(good), lfanew=0xFFFFFFFF),
        "section_table_beyond_file.exe": image(resource_tree(good), sections=0xFFFF),
        "optional_header_size_huge.exe": image(resource_tree(good), optional_size=0xFFFF),
        "two_data_directories.exe": image(resource_tree(good), directories=2),
        "resource_address_in_no_section.exe": image(resource_tree(good), resource_address=0x7FFF0000),
        "resource_section_beyond_file.exe": image(resource_tree(good), rsrc_offset=0xFFFFFF00),
        "resource_raw_size_huge.exe": image(resource_tree(good), rsrc_raw_size=0xFFFFFFFF),
        "resource_section_truncated.exe": image(resource_tree(good))[:RSRC_OFFSET + 0x40],
        "directory_loop_type_to_root.exe": image(resource_tree(good, type_target=0x80000000)),
        "directory_loop_name_to_itself.exe": image(resource_tree(good, name_target=0x80000018)),
        "directory_loop_language_to_root.exe": image(resource_tree(good, lang_target=0x80000000)),
        "directory_offset_huge.exe": image(resource_tree(good, name_target=0xFFFFFFFF)),
        "absurd_entry_counts.exe": image(resource_tree(good, counts=(0xFFFF, 0xFFFF))),
        "data_address_in_no_section.exe": image(resource_tree(good, data_address=0xFFFFFFF0)),
        "data_size_huge.exe": image(resource_tree(good, data_size=0xFFFFFFFF)),
        "data_size_zero.exe": image(resource_tree(good, data_size=0)),
        "root_length_beyond_block.exe": image(resource_tree(version_info(GOOD_STRINGS, root_length=0xFFFF))),
        "root_length_zero.exe": image(resource_tree(version_info(GOOD_STRINGS, root_length=0))),
        "child_length_beyond_parent.exe": image(resource_tree(version_info(
            [text("CompanyName", "Sample Company", length=0x7000)] + GOOD_STRINGS[1:]))),
        "child_length_zero.exe": image(resource_tree(version_info([text("CompanyName", "x", length=0)] + GOOD_STRINGS))),
        "child_length_odd.exe": image(resource_tree(version_info(
            [text("CompanyName", "ab", length=33), text("ProductName", "odd")]))),
        "string_without_terminator.exe": image(resource_tree(version_info(
            [node("ProductName", "no end".encode("utf-16-le"), value_length=0x7FFF)]))),
        "string_value_length_huge.exe": image(resource_tree(version_info(
            [text("ProductName", "short", value_length=0xFFFF), text("CompanyName", "after")]))),
        "key_without_terminator.exe": image(resource_tree(version_info(
            [node("ProductName", terminate_key=False)]))),
        "non_ascii_strings.exe": image(resource_tree(version_info(
            [text("ProductName", "Pr\u00fcfprogramm \u65e5\u20ac \U0001F600"), text("CompanyName", "\udc00 lone"),
             text("ProductVersion", "\u0100\u0081\u00ff")], translations=((0x0407, 1200),), block="040704b0"))),
        "translation_odd_size.exe": image(resource_tree(node("VS_VERSION_INFO", type_=0, children=[
            node("VarFileInfo", children=[node("Translation", b"\x09\x04\xe4\x04\x07\x04", type_=0)])]))),
        "translation_missing.exe": image(resource_tree(version_info(GOOD_STRINGS, translations=()))),
    }
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in sorted(cases.items()):
        (OUT / name).write_bytes(data)
    print(f"{len(cases)} inputs in {OUT}")


if __name__ == "__main__":
    main()
