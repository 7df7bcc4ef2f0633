/* Exchange probe: instances of this plug-in in one host process share a table, the way the
 * mixer's senders and mixer instance do. A sender copies its input block into its slot; the mixer
 * outputs the sum of the slots. Whether the mixer hears the senders' current block or the previous
 * one shows in the exported audio as a lag of 0 or 1 block. Each run() can also be logged (thread,
 * order, slot) to the file named by E2E_PROBE_LOG, to see how the host schedules the instances. */
#include <lv2/core/lv2.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define PROBE_URI "urn:varnolt-e2e:exchange-probe"
#define SLOTS 8
#define MAX_BLOCK 8192

enum { PORT_IN, PORT_OUT, PORT_ROLE, PORT_SLOT };

typedef struct {
	float samples[MAX_BLOCK];
	atomic_uint frames;
} Slot;

/* Process-wide: one copy per loaded library, shared by every instance. */
static Slot g_slots[SLOTS];
static atomic_ulong g_seq;
static pthread_mutex_t g_log_lock = PTHREAD_MUTEX_INITIALIZER;
static FILE* g_log;
static atomic_int g_instances;

typedef struct {
	const float* in;
	float* out;
	const float* role; /* 0 sender, 1 mixer */
	const float* slot;
	int id;
} Probe;

static LV2_Handle instantiate(const LV2_Descriptor* d, double rate, const char* path,
                              const LV2_Feature* const* features)
{
	(void)d; (void)rate; (void)path; (void)features;
	Probe* p = calloc(1, sizeof(Probe));
	if (!p) return NULL;
	p->id = atomic_fetch_add(&g_instances, 1);
	pthread_mutex_lock(&g_log_lock);
	if (!g_log && getenv("E2E_PROBE_LOG")) {
		g_log = fopen(getenv("E2E_PROBE_LOG"), "a");
	}
	if (g_log) {
		fprintf(g_log, "instantiate pid=%d instance=%d\n", (int)getpid(), p->id);
		fflush(g_log);
	}
	pthread_mutex_unlock(&g_log_lock);
	return p;
}

static void connect_port(LV2_Handle h, uint32_t port, void* data)
{
	Probe* p = h;
	switch (port) {
	case PORT_IN: p->in = data; break;
	case PORT_OUT: p->out = data; break;
	case PORT_ROLE: p->role = data; break;
	case PORT_SLOT: p->slot = data; break;
	}
}

static void run(LV2_Handle h, uint32_t n)
{
	Probe* p = h;
	int slot = (int)*p->slot;
	if (slot < 0) slot = 0;
	if (slot >= SLOTS) slot = SLOTS - 1;
	int mixer = *p->role > 0.5f;
	if (n > MAX_BLOCK) n = MAX_BLOCK;
	unsigned long seq = atomic_fetch_add(&g_seq, 1);

	if (!mixer) {
		memcpy(g_slots[slot].samples, p->in, n * sizeof(float));
		atomic_store_explicit(&g_slots[slot].frames, n, memory_order_release);
		/* a sender passes its input through */
		if (p->out != p->in) memcpy(p->out, p->in, n * sizeof(float));
	} else {
		memset(p->out, 0, n * sizeof(float));
		for (int s = 0; s < SLOTS; ++s) {
			unsigned m = atomic_load_explicit(&g_slots[s].frames, memory_order_acquire);
			if (m > n) m = n;
			for (unsigned i = 0; i < m; ++i) p->out[i] += g_slots[s].samples[i];
		}
	}
	if (g_log) {
		pthread_mutex_lock(&g_log_lock);
		fprintf(g_log, "run pid=%d seq=%lu tid=%lx instance=%d role=%s slot=%d n=%u\n", (int)getpid(), seq,
		        (unsigned long)pthread_self(), p->id, mixer ? "mixer" : "sender", slot, n);
		pthread_mutex_unlock(&g_log_lock);
	}
}

static void cleanup(LV2_Handle h)
{
	free(h);
}

static const LV2_Descriptor descriptor = {
	PROBE_URI, instantiate, connect_port, NULL, run, NULL, cleanup, NULL,
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
	return index == 0 ? &descriptor : NULL;
}
