// Opens the sample networks of the other writer through the host's workspace, as a host does.

#pragma once

#include <gtest/gtest.h>

#include "com/module_state.h"
#include "host/api/network_dataset.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/samples.h"
#include "netdataset/network_dataset.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/workspace/factory.h"

namespace jvx {

class SampleNetworkTest : public ::testing::Test {
 protected:
  SampleNetworkTest() {
    host::RegisterHostClasses();
    factory_ = MakeCom<JVXWorkspaceFactory>(DatasetMakers{
        .table = OpenTableDataset, .network = [](const NetworkDatasetRequest& request) {
          return OpenNetworkDataset(request, StandardNetworkServices());
        }});
  }
  ~SampleNetworkTest() override {
    // Members would outlive the body of the destructor, so both are let go here, before the count.
    // An object of the module that is still held at this point fails the test.
    workspace_ = nullptr;
    factory_ = nullptr;
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  ComPtr<INetworkDataset> Open(const char* sample) {
    const auto folder = kit::SamplesFolder() / "networks" / sample;
    // The workspace stays in the fixture while the test uses the network, and another call
    // replaces it. The network is expected under the name "town" in each sample folder.
    workspace_ = host::OpenWorkspace(factory_.As<IWorkspaceFactory>(), folder.string());
    return workspace_->OpenNetwork(u"town").As<INetworkDataset>();
  }

  ComPtr<JVXWorkspaceFactory> factory_;
  ComPtr<host::Workspace> workspace_;
};

}  // namespace jvx
