#!/usr/bin/env python3
"""Turns the user manual (Markdown) into the PDF the plug-in menu's "Open manual ..." opens.

Usage: make_manual.py MANUAL.md STYLE.css OUT.pdf
Pictures are found relative to the Markdown file's folder.
"""
import os
import sys

import markdown
import weasyprint


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, style, out = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        body = markdown.markdown(f.read(), extensions=["tables", "toc", "attr_list"])
    html = ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Varnolt manual</title></head>'
            f"<body>{body}</body></html>")
    base = os.path.dirname(os.path.abspath(source))
    weasyprint.HTML(string=html, base_url=base).write_pdf(out, stylesheets=[weasyprint.CSS(filename=style)])


if __name__ == "__main__":
    main()
