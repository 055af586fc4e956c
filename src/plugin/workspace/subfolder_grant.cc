/*
 * Keeps a chain of grants per thread, linked through the grant objects themselves: construction
 * puts a grant in front, destruction puts the previous one back, and Admits walks from the
 * innermost outward. Grants must therefore end in the reverse order of their making, on the thread
 * that made them.
 */
#include "plugin/workspace/subfolder_grant.h"

#include "base/thread_variable.h"

namespace jvx {
namespace {

// The innermost grant of the calling thread, or null.
const SubfolderTableGrant*& Granted() {
  static const CThreadVariable<const SubfolderTableGrant*> kGranted;
  return kGranted.GetInstance();
}

}  // namespace

SubfolderTableGrant::SubfolderTableGrant(const JVXWorkspaceFactory& factory,
                                         std::u16string_view folder, std::u16string_view name)
    : factory_(factory), table_(folder, name), previous_(Granted()) {
  Granted() = this;
}

SubfolderTableGrant::~SubfolderTableGrant() { Granted() = previous_; }

bool SubfolderTableGrant::Admits(const JVXWorkspaceFactory& factory, std::u16string_view folder,
                                 std::u16string_view name) {
  const FileSystemPath table(folder, name);
  for (const SubfolderTableGrant* grant = Granted(); grant; grant = grant->previous_) {
    // The factory is compared by address: another factory is refused, however alike.
    if (&grant->factory_ == &factory && grant->table_.IsEqual(table)) return true;
  }
  return false;
}

}  // namespace jvx
