// The host's guarded heap on its own: what each kind of mistake with a block looks like in its
// findings, the blocks left live, and the fill byte of new blocks.
#include "guarded_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvhost::GuardedHeap;

std::uint8_t* allocate(GuardedHeap& heap, std::uint32_t size) {
  return static_cast<std::uint8_t*>(heap.allocate(size));
}

// Keeps the heap's order, so comparing the result with a list checks the order of the findings as
// well as their words.
std::vector<std::string> findings(const GuardedHeap& heap) {
  std::vector<std::string> lines;
  for (const orvhost::HeapProblem& problem : heap.problems()) {
    lines.push_back(orvhost::describe(problem));
  }
  return lines;
}

std::vector<std::string> liveBlocks(const GuardedHeap& heap) {
  std::vector<std::string> lines;
  for (const orvhost::LiveBlock& block : heap.liveBlocks()) {
    lines.push_back(orvhost::describe(block));
  }
  return lines;
}

// Used for failure messages only: each entry goes on its own indented line, and an empty list is
// spelled out so that the message does not just stop.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text.empty() ? " (none)" : text;
}

struct Case {
  const char* name;
  // Runs on a fresh heap whose call site is "alloc". `stray` is an address the heap never gave;
  // `named` is set to the address that "ADDRESS" in the findings stands for.
  std::function<void(GuardedHeap&, void* stray, const void*& named)> actions;
  // The exact findings in order; an empty list means that the heap must report nothing.
  std::vector<std::string> findings;
  std::vector<std::string> live;
};

TEST(GuardedHeap, ReportsEachMistakeWithTheBlockAndTheCalls) {
  const std::string block6 = "a block of 6 bytes obtained during alloc";
  const Case cases[] = {
      {"a block used within its bytes",
       [](GuardedHeap& heap, void*, const void*&) {
         std::uint8_t* p = allocate(heap, 6);
         // Changes all six bytes, for example 0xA5 to 0x5A. Writing up to p[5] must raise nothing,
         // while p[6] in the cases below is already the guard.
         for (int i = 0; i < 6; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
         heap.setCallSite("free");
         heap.release(p);
       },
       {},
       {}},
      {"one byte written before the block",
       [](GuardedHeap& heap, void*, const void*&) {
         std::uint8_t* p = allocate(heap, 6);
         p[-1] = 0;
         heap.release(p);
       },
       {"the guard before " + block6 + " was overwritten (seen during alloc)"},
       {}},
      {"one byte written after the block",
       [](GuardedHeap& heap, void*, const void*&) {
         std::uint8_t* p = allocate(heap, 6);
         // The site changes before the write, so the finding has to name two calls: "alloc", where
         // the block was obtained, and "free", where the damage was noticed.
         heap.setCallSite("free");
         p[6] = 0xFF;
         heap.release(p);
       },
       {"the guard after " + block6 + " was overwritten (seen during free)"},
       {}},
      {"one bit flipped at the far end of each guard",
       [](GuardedHeap& heap, void*, const void*&) {
         std::uint8_t* p = allocate(heap, 6);
         // These are the guard bytes farthest from the block: the first of the front guard and the
         // last of the rear one. One changed bit in each is found only if the guards are compared
         // over their whole length. The front guard is reported first.
         p[-static_cast<int>(orvhost::kGuardSize)] ^= 0x01;
         p[6 + orvhost::kGuardSize - 1] ^= 0x80;
         heap.release(p);
       },
       {"the guard before " + block6 + " was overwritten (seen during alloc)",
        "the guard after " + block6 + " was overwritten (seen during alloc)"},
       {}},
      {"a block of no bytes written at all",
       [](GuardedHeap& heap, void*, const void*&) {
         // A block of no bytes still gets an address, and its p[0] already belongs to the rear
         // guard. The value written equals the default fill byte, so the case also requires that
         // the guard holds something else there; otherwise the write would change nothing.
         std::uint8_t* p = allocate(heap, 0);
         p[0] = 0xA5;
         heap.release(p);
       },
       {"the guard after a block of 0 bytes obtained during alloc was overwritten (seen during "
        "alloc)"},
       {}},
      {"an overwrite is seen when the call ends, and once",
       [](GuardedHeap& heap, void*, const void*&) {
         std::uint8_t* p = allocate(heap, 6);
         heap.setCallSite("draw");
         p[7] = 0x77;
         // Changing the call site must check the guards under the old name first: the finding says
         // "draw", although the explicit check runs under "end". That check and the release then
         // meet the same damage again and must not add a second finding.
         heap.setCallSite("end");
         heap.checkGuards();
         heap.release(p);
       },
       {"the guard after " + block6 + " was overwritten (seen during draw)"},
       {}},
      {"a block freed twice",
       [](GuardedHeap& heap, void*, const void*&) {
         void* p = heap.allocate(6);
         heap.setCallSite("first free");
         heap.release(p);
         heap.setCallSite("second free");
         // The heap can name all three calls only if it keeps a record of the block after its
         // release. Nothing is allocated between the two frees, so the address cannot have passed
         // to a new block.
         heap.release(p);
       },
       {block6 + " and freed during first free was freed again during second free"},
       {}},
      {"a free of an address the heap never gave",
       [](GuardedHeap& heap, void* stray, const void*& named) {
         heap.setCallSite("free");
         heap.release(stray);
         named = stray;
       },
       {"free of ADDRESS, which is no block of the host's heap, during free"},
       {}},
      {"a free of an address inside a block",
       [](GuardedHeap& heap, void*, const void*& named) {
         std::uint8_t* p = allocate(heap, 6);
         // The refused free must leave the block as it was: the proper release after it adds no
         // finding, and no block is left live.
         heap.release(p + 1);
         heap.release(p);
         named = p + 1;
       },
       {"free of ADDRESS, which is no block of the host's heap, during alloc"},
       {}},
      {"blocks left live, the oldest first",
       [](GuardedHeap& heap, void*, const void*&) {
         void* kept = heap.allocate(100);
         heap.setCallSite("line 7");
         // The 5-byte block is released at once, so it must be missing from the list, and the
         // 100-byte block comes before the 3-byte one.
         heap.release(heap.allocate(5));
         heap.allocate(3);
         (void)kept;
       },
       {},
       {"a block of 100 bytes obtained during alloc", "a block of 3 bytes obtained during line 7"}},
      {"a block obtained outside any call",
       [](GuardedHeap& heap, void*, const void*&) {
         heap.setCallSite("");
         heap.allocate(1);
       },
       {},
       {"a block of 1 bytes obtained during (no call)"}},
  };
  for (const Case& c : cases) {
    // A new heap for each case keeps findings and live blocks from carrying over. The guards are
    // not poisoned, because the cases write into them on purpose and the heap's own comparison has
    // to see the result.
    GuardedHeap heap(/*poisonGuards=*/false);
    heap.setCallSite("alloc");
    std::uint8_t stray[8] = {};
    const void* named = nullptr;
    c.actions(heap, stray, named);
    std::vector<std::string> wanted = c.findings;
    // Addresses differ from run to run, so the expected text gets the real one only after the
    // actions have run. A line without the placeholder stays as written, which is why `named` may
    // remain null in those cases.
    for (std::string& line : wanted) {
      const std::size_t at = line.find("ADDRESS");
      if (at == std::string::npos) continue;
      // The text needs 11 characters: "0x", eight digits and the terminator.
      char address[16];
      std::snprintf(address, sizeof address, "0x%08X",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(named)));
      line.replace(at, 7, address);
    }
    EXPECT_EQ(findings(heap), wanted) << c.name << "; found:" << joined(findings(heap));
    EXPECT_EQ(liveBlocks(heap), c.live) << c.name << "; live:" << joined(liveBlocks(heap));
    // The count is asked for separately, so it must agree with the length of the list.
    EXPECT_EQ(heap.liveCount(), static_cast<std::int32_t>(c.live.size())) << c.name;
  }
}

TEST(GuardedHeap, NewBlocksHoldTheFillByte) {
  GuardedHeap heap(/*poisonGuards=*/false);
  EXPECT_EQ(heap.fillByte(), 0xA5) << "the fill byte at start";
  for (const int fill : {0xA5, 0x00, 0xFF}) {
    heap.setFillByte(static_cast<std::uint8_t>(fill));
    // None of these sizes is a multiple of 8, so a fill that worked in whole words and left out
    // the remainder would show up in the last bytes.
    for (const std::uint32_t size : {1u, 7u, 4096u + 3u}) {
      std::uint8_t* p = allocate(heap, size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << "aligned as malloc aligns";
      std::uint32_t other = 0;
      // Counts the wrong bytes, so a bad block gives one failure instead of thousands.
      for (std::uint32_t i = 0; i < size; ++i) other += p[i] != fill;
      EXPECT_EQ(other, 0u) << size << " bytes filled with " << fill;
      heap.release(p);
    }
  }
  EXPECT_TRUE(heap.problems().empty());
  // A size that cannot carry its guards gets no block, and nothing is reported.
  EXPECT_EQ(heap.allocate(0xFFFFFFF0u), nullptr);
  EXPECT_EQ(heap.liveCount(), 0);
}

}  // namespace
