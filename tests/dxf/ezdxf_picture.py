"""ezdxf's picture of a DXF drawing, placed as orvhost fits a DXF drawing to a sheet.

    ezdxf_picture.py DRAWING OUT.pbm FRAME.pbm --pixels W,H --sheet-mm W,H [--extent X0,Y0,X1,Y1]

Renders the model space with ezdxf's drawing add-on (matplotlib, white paper, thin lines) onto a
picture of W x H pixels that covers the sheet, the drawing's extent scaled to fill the sheet
less its margin (5 mm, or a tenth of the shorter side when that is less) and centred, and writes
it as a PBM (the extent: ezdxf's own, or the one given in drawing units, so that a picture can
be placed as another renderer's extent placed it) in the form ink_match reads a reference in: (0, 0) of the sheet one pixel in from the
left and two rows up from the bottom, with FRAME.pbm of the same size. Exit 1 with a message when
ezdxf cannot read the drawing.
"""
import sys

import ezdxf
import matplotlib
import numpy

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.config import Configuration  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402

# Millimetres per drawing unit by $INSUNITS, as orvhost reads them (unitless: by $MEASUREMENT).
UNITS = {1: 25.4, 2: 304.8, 3: 1609344.0, 4: 1.0, 5: 10.0, 6: 1000.0, 7: 1e6, 8: 25.4e-6,
         9: 0.0254, 10: 914.4, 11: 1e-7, 12: 1e-6, 13: 1e-3, 14: 100.0, 15: 1e4, 16: 1e5}


def pair(text):
    a, b = text.split(",")
    return float(a), float(b)


def main(argv):
    drawing, out, frame = argv[1:4]
    options = dict(zip(argv[4::2], argv[5::2]))
    width, height = (int(v) for v in pair(options["--pixels"]))
    sheet_w, sheet_h = pair(options["--sheet-mm"])
    try:
        doc = ezdxf.readfile(drawing)
    except (IOError, ezdxf.DXFError) as e:
        print(f"ezdxf cannot read {drawing}: {e}", file=sys.stderr)
        return 1
    insunits = doc.header.get("$INSUNITS", 0)
    unit = UNITS.get(insunits) or (25.4 if doc.header.get("$MEASUREMENT", 1) == 0 else 1.0)

    dpi = 100
    fig = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    msp = doc.modelspace()
    layout = LayoutProperties.from_layout(msp)
    layout.set_colors("#ffffff")
    config = Configuration.defaults().with_changes(lineweight_scaling=0.0, min_lineweight=0.5)
    Frontend(RenderContext(doc), MatplotlibBackend(ax), config=config).draw_layout(
        msp, finalize=False, layout_properties=layout)
    if "--extent" in options:
        x0, y0, x1, y1 = (float(v) for v in options["--extent"].split(","))
    else:
        lim = ax.dataLim
        x0, y0, x1, y1 = lim.x0, lim.y0, lim.x1, lim.y1
    ew, eh = (x1 - x0) * unit, (y1 - y0) * unit
    margin = min(5.0, min(sheet_w, sheet_h) / 10.0)
    scales = [s for s in ((sheet_w - 2 * margin) / ew if ew > 0 else None,
                          (sheet_h - 2 * margin) / eh if eh > 0 else None) if s]
    scale = min(scales) if scales else 1.0  # paper mm per drawing mm
    per_unit = scale * unit  # paper mm per drawing unit
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    # The picture's pixels cover the sheet: pixel i spans [i, i + 1) of the sheet's pixels.
    mm_per_pixel_x = sheet_w / (width - 1)
    mm_per_pixel_y = sheet_h / (height - 1)
    left = cx - (sheet_w / 2) / per_unit
    bottom = cy - (sheet_h / 2) / per_unit
    ax.set_xlim(left, left + width * mm_per_pixel_x / per_unit)
    ax.set_ylim(bottom, bottom + height * mm_per_pixel_y / per_unit)
    ax.set_aspect("auto")
    fig.canvas.draw()
    pixels = numpy.asarray(fig.canvas.buffer_rgba())
    h, w = pixels.shape[0], pixels.shape[1]
    ink = pixels[:, :, :3].min(axis=2) < 200
    rows = [["1" if v else "0" for v in row] for row in ink]
    # One blank column at the left and one blank row at the bottom: (0, 0) of the sheet is then
    # one pixel in and two rows up, where ink_match looks for it.
    with open(out, "w") as f:
        f.write(f"P1\n{w + 1} {h + 1}\n")
        for r in rows:
            f.write("0 " + " ".join(r) + "\n")
        f.write(" ".join("0" for _ in range(w + 1)) + "\n")
    with open(frame, "w") as f:
        f.write(f"P1\n{w + 1} {h + 1}\n")
        for _ in range(h + 1):
            f.write(" ".join("0" for _ in range(w + 1)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
