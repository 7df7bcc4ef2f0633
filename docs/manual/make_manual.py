#!/usr/bin/env python3
"""Turns the user manual (Markdown) into the PDF the plug-in menu's "Open manual ..." opens.

Usage: make_manual.py MANUAL.md STYLE.css FACTS_TOOL OUT.pdf OUT.md

A line "{{name}}" in the Markdown is replaced by what "FACTS_TOOL name" prints (the parameter
table, the version and the latency table come from the code). Pictures are found relative to
the Markdown file's folder; a picture alone in its paragraph becomes a figure with its text as
the caption. OUT.md receives the Markdown the PDF is made from.
"""
import os
import re
import subprocess
import sys
import tempfile

import markdown
import weasyprint


def fill_in_facts(text, tool):
    with tempfile.TemporaryDirectory() as data:
        # The tool makes an instance: keep it away from the user's data folder.
        env = dict(os.environ, XDG_DATA_HOME=data)

        def fact(match):
            out = subprocess.run([tool, match.group(1)], env=env, check=True, capture_output=True, text=True)
            return out.stdout.rstrip("\n")

        return re.sub(r"^\{\{([a-z-]+)\}\}$", fact, text, flags=re.M)


def figures(html):
    return re.sub(r'<p>(<img alt="([^"]*)" [^>]*>)</p>', r"<figure>\1<figcaption>\2</figcaption></figure>", html)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    source, style, tool, out, out_md = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = fill_in_facts(f.read(), tool)
    if "{{" in text:
        sys.exit(f"{source}: a fact the tool does not give: {text[text.index('{{'):].splitlines()[0]}")
    with open(out_md, "w", encoding="utf-8") as f:
        f.write(text)
    body = figures(markdown.markdown(text, extensions=["tables", "toc", "attr_list"]))
    html = ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>Varnolt manual</title></head>'
            f"<body>{body}</body></html>")
    base = os.path.dirname(os.path.abspath(source))
    weasyprint.HTML(string=html, base_url=base).write_pdf(out, stylesheets=[weasyprint.CSS(filename=style)])


if __name__ == "__main__":
    main()
