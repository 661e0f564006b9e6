#!/bin/sh
# Regenerates the program's pictures and the sample designs' pictures from
# their SVG sources.
#
# Program pictures: src/resources/sources/*.svg -> src/resources/
# Sample pictures:  samples/sources/<path>.svg  -> samples/<path>; the format
#                   follows the output's extension and the size is the SVG's own.
#
# The build does not run this script: the generated files are committed, so
# building needs no ImageMagick (the build itself renders only the desktop
# icons, from packaging/, with rsvg-convert). Run it after changing an SVG and
# commit the sources together with the outputs.
#
# Needs: rsvg-convert (Debian package librsvg2-bin) and ImageMagick's convert.
# The splash, the rename icon and one sample badge contain text set in DejaVu Sans
# (fonts-dejavu-core); another font changes their look slightly.
#
# Usage: tools/make-artwork.sh          (from anywhere inside the checkout)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/src/resources/sources"
out="$root/src/resources"

for tool in rsvg-convert convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "make-artwork: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrelbox-art.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Strip metadata and time stamps so that regenerating unchanged sources gives
# byte-identical files and no noise in the history.
clean="-strip -define png:exclude-chunks=date,time"

# render SVG [WIDTH HEIGHT]: rasterise to $work/render.png, at the SVG's own
# size when none is given
render() {
    # Relative references inside an SVG (the splash embeds the icon, some
    # thumbnails embed their design's pictures) resolve from the SVG's folder.
    if [ $# -ge 3 ]; then
        set -- "$1" -w "$2" -h "$3"
    else
        set -- "$1"
    fi
    svg=$1
    shift
    (cd "$(dirname "$svg")" && rsvg-convert "$@" "$(basename "$svg")" -o "$work/render.png")
}

# png SVG WIDTH HEIGHT OUTPUT: RGBA PNG
png() {
    render "$1" "$2" "$3"
    convert "$work/render.png" $clean "PNG32:$4"
}

# tiff SVG WIDTH HEIGHT OUTPUT: RGBA TIFF, LZW compressed (readable everywhere)
tiff() {
    render "$1" "$2" "$3"
    convert "$work/render.png" $clean -compress lzw -define tiff:predictor=2 "TIFF:$4"
}

# Toolbar icons, 32 x 32 with transparency. The icon for colours keeps the odd
# file name the program has always used.
for name in add accept edit remove edit_page zoom new folder star; do
    png "$src/$name.svg" 32 32 "$out/$name.png"
done
png "$src/chart.svg" 32 32 "$out/chart.png_32x32.png"

# Pictures whose white the program draws as transparent: transparent backgrounds.
tiff "$src/preview.svg" 32 32 "$out/preview.tiff"
tiff "$src/folderLRG.svg" 256 256 "$out/folderLRG.tiff"
tiff "$src/kestrelbox-icon.svg" 128 128 "$out/KestrelboxLrg.tiff"

# About box icon: the product icon at 60 x 60, centred in its 62 x 60 place.
render "$src/kestrelbox-icon.svg" 60 60
convert "$work/render.png" -background none -gravity center -extent 62x60 $clean "PNG32:$out/kstlicon60.png"

# Splash, shown centred on black in the preview.
render "$src/kstlsplash.svg" 460 340
convert "$work/render.png" -background black -flatten $clean -sampling-factor 4:4:4 -quality 85 "JPEG:$out/kstlsplash.jpeg"

# Backdrops: opaque. The bottom bar is decoded at every start of the program:
# its rows are stored unfiltered, which compresses a gradient as well and
# decodes without reconstructing each byte from its neighbours.
render "$src/bottomLeopard2.svg" 2560 28
convert "$work/render.png" -background '#C9CDD3' -flatten -alpha off $clean -define png:compression-filter=0 \
    -define png:compression-level=9 "PNG24:$out/bottomLeopard2.png"
render "$src/listboxHeadercopy2.svg" 338 16
convert "$work/render.png" -background '#D8DDE3' -flatten -alpha off $clean -compress lzw "TIFF:$out/listboxHeadercopy2.tif"

echo "make-artwork: pictures written to $out"

# Sample designs' pictures. Opaque pictures are written without an alpha
# channel, which keeps the thumbnails small.
samples="$root/samples"
find "$samples/sources" -name '*.svg' | sort | while IFS= read -r svg; do
    target="$samples/${svg#"$samples/sources/"}"
    target=${target%.svg}
    render "$svg"
    alpha=""
    [ "$(convert "$work/render.png" -format '%[opaque]' info:)" = True ] && alpha="-alpha off"
    mkdir -p "$(dirname "$target")"
    case $(printf '%s' "${target##*.}" | tr 'A-Z' 'a-z') in
        png) convert "$work/render.png" $alpha $clean "PNG:$target" ;;
        jpg|jpeg) convert "$work/render.png" -background white -flatten $clean -quality 85 "JPEG:$target" ;;
        gif) convert "$work/render.png" $clean "GIF:$target" ;;
        tif|tiff) convert "$work/render.png" $alpha $clean -compress lzw -define tiff:predictor=2 "TIFF:$target" ;;
        *) echo "make-artwork: no format for $target" >&2; exit 1 ;;
    esac
done
echo "make-artwork: sample pictures written to $samples"
