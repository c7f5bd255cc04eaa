// SPDX-License-Identifier: Apache-2.0
#include "threads.h"

#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

struct Job {
    void (*body)(int);
    int index;
};

#if defined(_WIN32)
DWORD WINAPI runJob(LPVOID argument) {
#else
void* runJob(void* argument) {
#endif
    const Job* job = static_cast<const Job*>(argument);
    job->body(job->index);
    return 0;
}

}  // namespace

void runConcurrently(int count, void (*body)(int index)) {
    std::vector<Job> jobs;
    for (int i = 0; i < count; ++i) {
        jobs.push_back({body, i});
    }
#if defined(_WIN32)
    std::vector<HANDLE> threads;
    for (Job& job : jobs) {
        HANDLE thread = CreateThread(nullptr, 0, runJob, &job, 0, nullptr);
        if (thread == nullptr) std::abort();
        threads.push_back(thread);
    }
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    std::vector<pthread_t> threads(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (pthread_create(&threads[i], nullptr, runJob, &jobs[i]) != 0) std::abort();
    }
    for (pthread_t thread : threads) {
        pthread_join(thread, nullptr);
    }
#endif
}
