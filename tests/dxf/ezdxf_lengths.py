"""The length of a DXF drawing's model space as ezdxf's path tools flatten it.

    ezdxf_lengths.py DRAWING

Prints the total length, in drawing units, of every entity of the model space (block inserts
taken apart into their entities) that ezdxf makes a path of, flattened to a ten-thousandth of a
unit; text, hatches and inserts themselves are left out, as they are no single path. Exit 1 when
ezdxf cannot read the drawing.
"""
import sys

import ezdxf
from ezdxf import path
from ezdxf.disassemble import recursive_decompose

SKIPPED = {"TEXT", "ATTRIB", "ATTDEF", "MTEXT", "HATCH", "INSERT"}


def main(argv):
    try:
        doc = ezdxf.readfile(argv[1])
    except (IOError, ezdxf.DXFError) as e:
        print(f"ezdxf cannot read {argv[1]}: {e}", file=sys.stderr)
        return 1
    total = 0.0
    for entity in recursive_decompose(doc.modelspace()):
        if entity.dxftype() in SKIPPED:
            continue
        try:
            points = list(path.make_path(entity).flattening(0.0001))
        except TypeError:
            continue  # no path of this kind
        total += sum((points[i] - points[i - 1]).magnitude for i in range(1, len(points)))
    print(f"{total:.10g}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
