package com.kestu.zombiedefence.test;

import java.util.Arrays;
import java.util.List;

/** One call a test activity saw: the method, its arguments as text, the calling thread. */
final class HostCall {
    final String method;
    final List<String> args;
    final String thread;

    HostCall(String method, Object... args) {
        this.method = method;
        String[] texts = new String[args.length];
        for (int i = 0; i < args.length; ++i) texts[i] = String.valueOf(args[i]);
        this.args = Arrays.asList(texts);
        this.thread = Thread.currentThread().getName();
    }

    @Override
    public String toString() {
        return method + args;
    }
}
