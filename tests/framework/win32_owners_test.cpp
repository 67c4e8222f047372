// The owners that the modules, the host library and the tools share (framework/): the kernel
// handle owner, the adoption of a counted COM reference, and the table-driven QueryInterface.
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

#include "com_objects.h"
#include "hresult_printer.h"
#include "unique_handle.h"

namespace {

using orv::UniqueHandle;

// Each call makes a separate unnamed event, so two calls give two different handle values. The
// caller owns the result, and in these tests a UniqueHandle closes it. A failed creation gives
// null.
HANDLE newEvent() {
  return CreateEventA(/*lpEventAttributes=*/nullptr, /*bManualReset=*/TRUE,
                      /*bInitialState=*/FALSE, /*lpName=*/nullptr);
}

// Asks the system whether this value is an open handle of the process: GetHandleInformation fails
// for one that is not. Windows may give a closed value to the next handle made, so the answer
// about a closed handle means something only while no handle has been created since.
bool isOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

// Both events exist before the owner does. If `second` were made after `first` was closed, it
// could get the same value, and the check that `first` is closed would then see the new event.
TEST(UniqueHandle, ClosesItsHandleOnceWhenItGoesOrTakesAnother) {
  HANDLE first = newEvent();
  HANDLE second = newEvent();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  {
    // The inner block ends the owner's life before the last check, which looks at the handle once
    // the destructor has run.
    UniqueHandle owner(first);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), first);
    owner.reset(second);
    EXPECT_FALSE(isOpen(first)) << "reset kept the old handle open";
    EXPECT_TRUE(isOpen(second));
    owner.reset(second);  // the same handle again: kept, not closed
    EXPECT_TRUE(isOpen(second));
  }
  EXPECT_FALSE(isOpen(second)) << "the owner went without closing its handle";
}

// One handle travels from `from` to `to` to `other`, and each step must leave the source empty. A
// source that kept its value would close the handle a second time in its destructor.
TEST(UniqueHandle, MovingHandsTheHandleOver) {
  HANDLE kept = newEvent();
  HANDLE replaced = newEvent();
  UniqueHandle from(kept);
  UniqueHandle to(std::move(from));
  EXPECT_FALSE(from);
  EXPECT_EQ(from.get(), nullptr);
  EXPECT_EQ(to.get(), kept);
  UniqueHandle other(replaced);
  // Here the target already holds a handle, so the assignment has two duties: close `replaced` and
  // take over `kept` without closing it.
  other = std::move(to);
  EXPECT_FALSE(isOpen(replaced)) << "the target of a move kept its old handle";
  EXPECT_EQ(other.get(), kept);
  EXPECT_TRUE(isOpen(kept));
  // An assignment that closed the target's handle before reading the source would close `kept`
  // here, because both are the same object.
  other = std::move(other);
  EXPECT_TRUE(isOpen(kept)) << "a move onto itself closed the handle";
}

TEST(UniqueHandle, ReleaseGivesTheHandleUpOpen) {
  HANDLE handle = newEvent();
  {
    // The check after this block proves that the destructor of an emptied owner leaves the handle
    // alone.
    UniqueHandle owner(handle);
    EXPECT_EQ(owner.release(), handle);
    EXPECT_FALSE(owner);
  }
  EXPECT_TRUE(isOpen(handle)) << "a released handle was closed";
  UniqueHandle adopted(handle);  // closes it at the end of the test
}

// Windows functions report failure in two ways: CreateEvent returns null, CreateFile returns
// INVALID_HANDLE_VALUE. An owner built from either must test false, so that callers need a single
// check.
TEST(UniqueHandle, NullAndInvalidAreNoHandle) {
  EXPECT_FALSE(UniqueHandle());
  EXPECT_FALSE(UniqueHandle(nullptr));
  EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
}

TEST(UniqueHandle, PutTakesWhatAFunctionStores) {
  UniqueHandle read(newEvent());
  HANDLE before = read.get();
  // The owner lets go of its old handle before it hands out the address of its slot. Otherwise the
  // value that CreatePipe stores there would overwrite the old one, and nothing could close it any
  // more.
  HANDLE* readSlot = read.put();
  // Looked at before the pipe is made, which may reuse the value.
  EXPECT_FALSE(isOpen(before)) << "put kept the old handle open";
  UniqueHandle write;
  // CreatePipe stores the read end through its first argument and the write end through its
  // second, directly into the two owners. One slot comes from an owner that had a handle, the
  // other from an empty one.
  ASSERT_TRUE(CreatePipe(readSlot, write.put(), /*lpPipeAttributes=*/nullptr, 0));
  EXPECT_TRUE(read);
  EXPECT_TRUE(write);
  const char byte = 'x';
  DWORD moved = 0;
  // A single byte fits in the pipe's buffer, so the write returns without a reader and one thread
  // can do both ends. The write has to come first, since a read from an empty pipe would block.
  EXPECT_TRUE(WriteFile(write.get(), &byte, 1, &moved, nullptr));
  char got = 0;
  EXPECT_TRUE(ReadFile(read.get(), &got, 1, &moved, nullptr));
  EXPECT_EQ(got, 'x');
}

// An object of two interfaces (IPersist and IMessageFilter) on a count the test watches.
class TwoInterfaces final : public IPersist, public IMessageFilter {
 public:
  // The count is held by reference, so the test's variable must outlive the object.
  explicit TwoInterfaces(LONG& count) : count_(count) {}

  // The class inherits IUnknown twice, so a direct cast to it would be ambiguous. The table
  // answers IUnknown through the IPersist part whichever interface was asked, as COM requires one
  // identity pointer per object. The IMarshal row has a null pointer: the id is listed but gets no
  // interface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return orv::queryInterface({{&IID_IUnknown, static_cast<IPersist*>(this)},
                                {&IID_IPersist, static_cast<IPersist*>(this)},
                                {&IID_IMessageFilter, static_cast<IMessageFilter*>(this)},
                                {&IID_IMarshal, nullptr}},
                               iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }
  // Reaching 0 deletes nothing, because the tests keep these objects on the stack. That lets a
  // test read the count after the last reference is gone.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--count_); }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    *id = CLSID_NULL;
    return S_OK;
  }
  // This method and the two after it exist only to make the class concrete; no test calls them.
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return 0; }

 private:
  LONG& count_;
};

TEST(QueryInterfaceTable, HandsOutTheInterfaceAskedForWithOneReference) {
  struct Case {
    const char* name;
    const IID* iid;
    HRESULT result;
    int pointer;  // 0: null, 1: the IPersist part, 2: the IMessageFilter part
  };
  const Case cases[] = {
      {"IUnknown", &IID_IUnknown, S_OK, 1},
      {"IPersist", &IID_IPersist, S_OK, 1},
      {"IMessageFilter", &IID_IMessageFilter, S_OK, 2},
      {"an entry the object does not answer now", &IID_IMarshal, E_NOINTERFACE, 0},
      {"an id not in the table", &IID_IDispatch, E_NOINTERFACE, 0},
  };
  // This first reference stands for the test's own, so a successful query must show 2 and a
  // refused one 1.
  LONG count = 1;
  TwoInterfaces object(count);
  IPersist* asPersist = &object;
  IMessageFilter* asFilter = &object;
  // The two base parts must lie at different addresses, or the pointer comparisons below could not
  // tell which interface was handed out.
  ASSERT_NE(static_cast<void*>(asPersist), static_cast<void*>(asFilter));
  for (const Case& c : cases) {
    // The starting value is neither null nor a valid pointer, so a refused query passes only if it
    // stores null itself.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_HR(asFilter->QueryInterface(*c.iid, &out), c.result) << c.name;
    void* const expected[] = {nullptr, asPersist, asFilter};
    EXPECT_EQ(out, expected[c.pointer]) << c.name;
    EXPECT_EQ(count, c.result == S_OK ? 2 : 1) << c.name << ": references";
    // The reference handed out, if the object handed out one of its own pointers.
    const bool own = out == static_cast<void*>(asPersist) || out == static_cast<void*>(asFilter);
    // Gives the reference back at the end of each pass, which returns the count to 1 for the next
    // case. A pointer that is not one of the object's own is left out, since calling Release
    // through it could crash the test.
    const orv::ComPtr<IUnknown> given =
        orv::adoptReference(own ? static_cast<IUnknown*>(out) : nullptr);
  }
  // With nowhere to store a pointer the query must fail before it counts a reference, which would
  // otherwise have no holder to release it.
  EXPECT_HR(asPersist->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(count, 1);
}

TEST(AdoptReference, TakesNoReferenceAndGivesItsOneBack) {
  LONG count = 1;  // the reference that a creator counted
  TwoInterfaces object(count);
  {
    // If adoption called AddRef, the count would be 2 here and 1 after the block. Plain
    // construction of a ComPtr from a raw pointer does exactly that, which is why the helper is
    // used for references already counted.
    const orv::ComPtr<IPersist> owner = orv::adoptReference<IPersist>(&object);
    EXPECT_EQ(count, 1) << "adopting took a reference of its own";
    EXPECT_EQ(owner.Get(), static_cast<IPersist*>(&object));
  }
  EXPECT_EQ(count, 0) << "the owner went without giving its reference back";
  EXPECT_FALSE(orv::adoptReference<IPersist>(nullptr));
}

}  // namespace
