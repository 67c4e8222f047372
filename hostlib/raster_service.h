// The stand-in host's raster services: the rasteriser behind the host's trace.
#pragma once

#include <cstdint>

#include "host_records.h"

namespace orvhost {

// The stand-in's rasterizeLineString service: traces the call ("rasterize count=N
// bounds=X0,Y0,X1,Y1 plane=+OFFSET bytesPerRow=B bpp=P value=V width=W points=X,Y ...", the
// plane as its offset from the block last obtained from dlmSystem_orvMalloc), then draws.
std::int32_t ORV_CDECL rasterizeService(const PlotPoint* points, std::int32_t count,
                                        const RasterBounds* bounds, std::uint8_t* plane,
                                        std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                        std::int32_t reserved, std::int32_t value,
                                        std::int32_t width);

// The RasterServices record that the stand-in hands to plot drivers.
RasterServices standinRasterServices();

}  // namespace orvhost
