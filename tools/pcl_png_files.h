// What pclview does with a file of PCL jobs: checks all of it, then writes one PNG for each page
// in it: OUT for the first, OUT-2, OUT-3, ... (numberedPath) for the others. The jobs are read
// twice, and each page is decoded and written a row at a time, so the memory taken is about
// one row, whatever the page or the file holds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "pcl_job.h"

namespace pclview {

// Checks the jobs in `in` and, when they are sound, writes the images; `pages` then describes
// each page written (without pixels). False with `error` set (and nothing written, no older file
// changed) for a malformed job or one whose page exceeds `limits` ("offset N: what"), a file
// with no job, a page with no rows, more than kMaxOutputFiles pages, an output that would be
// the input file itself, or a file that cannot be written.
bool writePageImages(viewers::ByteReader& in, const std::filesystem::path& input,
                     const std::filesystem::path& out, const ReadLimits& limits,
                     std::vector<Page>& pages, std::string& error);

}  // namespace pclview
