#!/usr/bin/env bash
# One-page spectrogram sheet of the whole sound library, for review at a
# glance: a row per profile, a tile per file (0 to 11 kHz, 90 dB range), and a
# row for the Om loops. Usage: spectrogram-sheet.sh <ui-dir> <out.png>
set -euo pipefail
ui=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=(alpha numeric numpad enter backspace space modifier function escape arrow punctuation mouse-click mouse-scroll)
profiles=(sci-fi nadayoga templebell tabla veena bansuri shehnai harmonium sitardreams nature bird)

# sox goes by the name; some library files hold MPEG audio behind ".wav".
kind() { [[ $(head -c 3 "$1") == ID3 ]] && echo mp3 || echo wav; }

tile() {  # file label width out
  sox -t "$(kind "$1")" "$1" -n rate 22050 remix - spectrogram -r -z 90 -x "$3" -y 97 -o "$work/raw.png"
  convert "$work/raw.png" -background '#111' -fill '#ddd' -font DejaVu-Sans -pointsize 10 \
    label:"$2" -gravity center -append "$4"
}

rows=()
for p in "${profiles[@]}"; do
  tiles=()
  convert -size 110x111 xc:'#111' -fill '#fff' -font DejaVu-Sans-Bold -pointsize 13 -gravity center \
    -annotate 0 "$p" "$work/$p-name.png"
  tiles+=("$work/$p-name.png")
  for n in "${names[@]}"; do
    tile "$ui/sounds/$p/$n.wav" "$n" 110 "$work/$p-$n.png"
    tiles+=("$work/$p-$n.png")
  done
  convert "${tiles[@]}" -bordercolor '#111' -border 1 +append "$work/row-$p.png"
  rows+=("$work/row-$p.png")
done
om=()
for v in heart earth crown; do
  tile "$ui/public/om_$v.wav" "om_$v.wav (30 s)" 500 "$work/om-$v.png"
  om+=("$work/om-$v.png")
done
convert "${om[@]}" -bordercolor '#111' -border 1 +append "$work/row-om.png"
rows+=("$work/row-om.png")
convert -size 1600x28 xc:'#111' -fill '#fff' -font DejaVu-Sans-Bold -pointsize 16 -gravity center \
  -annotate 0 "Sonitap sound library: spectrograms, 0-11 kHz, 90 dB range, each tile as long as its file" "$work/title.png"
convert "$work/title.png" "${rows[@]}" -background '#111' -gravity west -append +repage -colors 256 "PNG8:$out"
