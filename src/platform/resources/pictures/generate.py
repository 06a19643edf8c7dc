#!/usr/bin/env python3
"""Writes the start-up wizard's pictures (ids 492 to 501) as SVG, and
../pictures.qrc. Each button picture holds its three looks side by side:
pressed, normal, under the mouse."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = 'font-family="DejaVu Sans, sans-serif"'


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n{body}</svg>\n')


def background():
    w, h = 640, 480
    body = ['<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#16345e"/><stop offset="1" stop-color="#5d98c9"/>'
            '</linearGradient></defs>',
            f'<rect width="{w}" height="{h}" fill="url(#g)"/>',
            '<circle cx="150" cy="200" r="150" fill="#ffffff" fill-opacity="0.07"/>',
            '<circle cx="230" cy="120" r="70" fill="#ffffff" fill-opacity="0.06"/>',
            # a picture frame with a sun and hills: the program's subject
            '<g transform="translate(40,110)">'
            '<rect width="220" height="160" rx="6" fill="#f4f1e8" stroke="#c9b98f" stroke-width="6"/>'
            '<rect x="14" y="14" width="192" height="132" fill="#8cc4ee"/>'
            '<circle cx="160" cy="50" r="20" fill="#ffd34d"/>'
            '<path d="M14 146 L70 80 L110 120 L150 70 L206 146 Z" fill="#4f8a3a"/>'
            '</g>',
            f'<text x="40" y="64" {FONT} font-size="34" font-weight="bold" fill="#ffffff">Lumarbo</text>',
            f'<text x="42" y="90" {FONT} font-size="14" fill="#dbe8f5">What would you like to do?</text>',
            f'<rect y="420" width="{w}" height="{h - 420}" fill="#0d2240" fill-opacity="0.55"/>']
    return svg(w, h, '\n'.join(body) + '\n')


def button(width, height, caption, icon, lines=None):
    looks = [  # pressed, normal, hot
        ('#123056', '#f0f6ff', 2),
        ('#21497d', '#ffffff', 0),
        ('#2f68ac', '#fff6c8', 0),
    ]
    body = []
    for i, (fill, text, shift) in enumerate(looks):
        x = i * width
        body.append(f'<g transform="translate({x + shift},{shift})">')
        body.append(f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="8" '
                    f'fill="{fill}" stroke="#9cc3ea" stroke-width="2"/>')
        body.append(icon(width, height))
        caption_lines = lines or [caption]
        base = height - 10 - 15 * (len(caption_lines) - 1)
        for n, line in enumerate(caption_lines):
            body.append(f'<text x="{width / 2}" y="{base + 15 * n}" text-anchor="middle" {FONT} '
                        f'font-size="13" font-weight="bold" fill="{text}">{line}</text>')
        body.append('</g>')
    return svg(3 * width, height, '\n'.join(body) + '\n')


def folder(w, h):
    return (f'<path d="M{w/2-30} {h/2-36} h22 l6 8 h32 v40 h-60 Z" fill="#f2c14e" stroke="#8a6a1c"/>'
            f'<rect x="{w/2-22}" y="{h/2-30}" width="44" height="30" fill="#ffffff" stroke="#888"/>')


def canvas(w, h):
    return (f'<rect x="{w/2-26}" y="{h/2-42}" width="52" height="42" fill="#ffffff" stroke="#777"/>'
            f'<path d="M{w/2+8} {h/2-12} l18 -26 l5 4 l-18 26 Z" fill="#e25d3a"/>')


def film(w, h):
    top = min(h / 2 - 38, 10)
    body = [f'<rect x="{w/2-36}" y="{top}" width="72" height="40" fill="#333"/>']
    for k in range(6):
        body.append(f'<rect x="{w/2-33+k*12}" y="{top+3}" width="6" height="5" fill="#eee"/>')
        body.append(f'<rect x="{w/2-33+k*12}" y="{top+32}" width="6" height="5" fill="#eee"/>')
    body.append(f'<rect x="{w/2-30}" y="{top+11}" width="26" height="18" fill="#8cc4ee"/>')
    body.append(f'<rect x="{w/2+4}" y="{top+11}" width="26" height="18" fill="#f2c14e"/>')
    return ''.join(body)


def scanner(w, h):
    return (f'<rect x="{w/2-40}" y="8" width="80" height="22" rx="4" fill="#d9d9d9" stroke="#666"/>'
            f'<rect x="{w/2-32}" y="12" width="64" height="6" fill="#66ccff"/>')


def samples(w, h):
    return (f'<rect x="{w/2-34}" y="10" width="30" height="36" fill="#ffffff" stroke="#777" transform="rotate(-8 {w/2-19} 28)"/>'
            f'<rect x="{w/2-12}" y="8" width="30" height="36" fill="#8cc4ee" stroke="#777"/>'
            f'<rect x="{w/2+8}" y="12" width="30" height="36" fill="#f2c14e" stroke="#777" transform="rotate(8 {w/2+23} 30)"/>')


def globe(w, h):
    return (f'<circle cx="{w/2}" cy="30" r="20" fill="#3b8fd9" stroke="#cfe6ff" stroke-width="2"/>'
            f'<ellipse cx="{w/2}" cy="30" rx="9" ry="20" fill="none" stroke="#cfe6ff" stroke-width="2"/>'
            f'<line x1="{w/2-20}" y1="30" x2="{w/2+20}" y2="30" stroke="#cfe6ff" stroke-width="2"/>')


def nothing(w, h):
    return ''


def check(width, height, caption, checked):
    looks = [('#ffffff', '#d8e6f5', 1), ('#ffffff', '#ffffff', 0), ('#fff6c8', '#ffffff', 0)]
    body = []
    for i, (text, box, shift) in enumerate(looks):
        body.append(f'<g transform="translate({i * width + shift},{shift})">')
        body.append(f'<rect x="6" y="{height/2-8}" width="16" height="16" fill="{box}" stroke="#333"/>')
        if checked:
            body.append(f'<path d="M9 {height/2} l4 5 l7 -10" fill="none" stroke="#1a5e1a" stroke-width="2.5"/>')
        body.append(f'<text x="30" y="{height/2+5}" {FONT} font-size="13" fill="{text}">{caption}</text>')
        body.append('</g>')
    return svg(3 * width, height, '\n'.join(body) + '\n')


PICTURES = {
    492: background(),
    493: button(148, 140, 'Open Saved Work', folder, ['Open Saved', 'Work']),
    494: button(150, 78, 'View Samples', samples),
    495: button(135, 140, 'Create New Picture', canvas, ['Create New', 'Picture']),
    496: button(156, 70, 'Import from TWAIN', scanner),
    497: button(135, 78, 'Online Resources', globe),
    498: button(148, 100, 'Create New Animation', film, ['Create New', 'Animation']),
    499: check(250, 32, 'Use the Startup Wizard next time', False),
    500: button(100, 32, 'Cancel', nothing),
    501: check(250, 32, 'Use the Startup Wizard next time', True),
}


def main():
    entries = []
    for pid, text in PICTURES.items():
        with open(os.path.join(HERE, f'{pid}.svg'), 'w') as f:
            f.write(text)
        entries.append(f'    <file alias="{pid}.svg">pictures/{pid}.svg</file>')
    with open(os.path.join(HERE, '..', 'pictures.qrc'), 'w') as f:
        f.write('<!DOCTYPE RCC>\n<!-- Written by pictures/generate.py. -->\n<RCC version="1.0">\n'
                '<qresource prefix="/pictures">\n' + '\n'.join(entries) + '\n</qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
