package org.huntfall.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * The Java half of the game's proxies: an object implementing any Java interface whose calls
 * come back to native code (the ad SDK's result callback, for one). Native code makes them
 * through {@link #create} and registers {@link #nativeInvoke} itself, so no exported symbol
 * naming is needed. The SDK may call a proxy on any thread; native code hands every call to
 * the game loop.
 *
 * Proxied interface methods must return void and take no argument or one int.
 */
public final class NativeProxy implements InvocationHandler {
  private final long id;

  private NativeProxy(long id) {
    this.id = id;
  }

  /** Called from native code: an object implementing {@code iface} whose calls reach {@code id}. */
  public static Object create(Class<?> iface, long id) {
    return Proxy.newProxyInstance(iface.getClassLoader(), new Class<?>[] {iface}, new NativeProxy(id));
  }

  @Override
  public Object invoke(Object proxy, Method method, Object[] args) {
    // Object's own methods are answered here; they never reach native code.
    switch (method.getName()) {
      case "equals":
        return args != null && args.length == 1 && proxy == args[0];
      case "hashCode":
        return System.identityHashCode(proxy);
      case "toString":
        return "NativeProxy#" + id;
      default:
        break;
    }
    int argument = (args != null && args.length > 0 && args[0] instanceof Integer) ? (Integer) args[0] : 0;
    nativeInvoke(id, method.getName(), argument);
    return null;
  }

  private static native void nativeInvoke(long id, String method, int argument);
}
